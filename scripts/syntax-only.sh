#!/usr/bin/env bash
# A compiler launcher that checks a file and writes no code: the compile runs
# with -fsyntax-only (parsing, name lookup, template instantiation, warnings
# as errors) and the object file it names is left empty. CI checks the
# benchmarks this way: they keep compiling without the cost of building them.
set -euo pipefail
out=""
prev=""
for arg in "$@"; do
    [ "$prev" = "-o" ] && out="$arg"
    prev="$arg"
done
"$@" -fsyntax-only
[ -n "$out" ] && : > "$out"
