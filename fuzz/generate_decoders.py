#!/usr/bin/env python3
"""Writes the fuzz driver's decoder list: one entry per type that reads itself
from JSON (a static `fromJson(const QJsonValue&[, const QString&])`), wherever
it is declared in TolvaneKit and TolvaneMac, and the list of types that also
read themselves straight from bytes (a static `fromBytes(const QByteArray&)`),
whose two readers the driver compares. The build runs this script (see
fuzz/CMakeLists.txt), so the lists never go stale:

    generate_decoders.py --root <source folder> --out <generated .cpp>

A type declared in a header is called directly. A type declared inside a .cpp
file cannot be named from another file; that file makes it reachable with
`TOLVANE_JSON_DECODER_HOOK(Type, hookName)` (core/JsonDecoderHook.h), and a
.cpp-declared decoder without a hook stops the build with a message saying so.

A member table defined in a .cpp file (`template <class Node> T T::readNode(Node&)`)
must be explicitly instantiated there for both node kinds (`json::ValueNode`
and `json::BytesNode`): other files call it through `json::readValueNode` and
`json::bytes::decode`, and an optimised build that inlines every use in its own
file emits nothing else for them to link to. A missing one stops the build too.
"""
import argparse
import os
import re
import sys

DECL = re.compile(r"\bstatic\s+([A-Za-z_][\w:<>]*)\s+fromJson\s*\(\s*const\s+QJsonValue\s*&\s*\w*\s*(,|\))")
OPEN = re.compile(r"\b(struct|class)\s+(?:final\s+)?([A-Za-z_]\w*)\b(?:\s+final)?\s*(?::[^;{]*)?\{")
NS = re.compile(r"\bnamespace\s*([\w:]*)\s*\{")
BYTES = re.compile(r"\bstatic\s+([A-Za-z_][\w:<>]*)\s+fromBytes\s*\(\s*const\s+QByteArray\s*&\s*\w*\s*\)")
HOOK = re.compile(r"\bTOLVANE_JSON_DECODER_HOOK\(\s*([\w:]+)\s*,\s*(\w+)\s*\)")
READ_NODE = re.compile(r"\btemplate\s*<\s*class\s+Node\s*>\s*[\w:<>]+\s+([\w:]+)::readNode\s*\(\s*Node\s*&")
READ_NODE_FOR = re.compile(r"\btemplate\s+[\w:<>]+\s+([\w:]+)::readNode\s*<\s*(?:json::)?(ValueNode|BytesNode)\s*>")
FOLDERS = ("TolvaneKit", "TolvaneMac")


def strip_comments(text):
    text = re.sub(r"//[^\n]*", "", text)
    return re.sub(r"/\*.*?\*/", "", text, flags=re.S)


def scan(text):
    """(qualified type, takes a path argument) for every decoder in the text, and
    the qualified types with a byte reader."""
    templated = bool(re.search(r"template\s*<[^>]*>\s*(struct|class)", text))
    found = []
    bytes_readers = set()
    stack = []  # (kind, name)
    i = 0
    while i < len(text):
        m_ns = NS.match(text, i)
        if m_ns and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            stack.append(("ns", m_ns.group(1) or "(anonymous)"))
            i = m_ns.end()
            continue
        m_open = OPEN.match(text, i)
        if m_open and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            stack.append(("type", m_open.group(2)))
            i = m_open.end()
            continue
        m_bytes = BYTES.match(text, i)
        if m_bytes:
            types = [name for kind, name in stack if kind == "type"]
            if types and m_bytes.group(1) == types[-1] and not templated:
                spaces = [name for kind, name in stack if kind == "ns"]
                bytes_readers.add("::".join(spaces + types))
            i = m_bytes.end()
            continue
        m_decl = DECL.match(text, i)
        if m_decl:
            types = [name for kind, name in stack if kind == "type"]
            if types and m_decl.group(1) == types[-1] and not templated:
                spaces = [name for kind, name in stack if kind == "ns"]
                found.append(("::".join(spaces + types), m_decl.group(2) == ","))
            i = m_decl.end()
            continue
        c = text[i]
        if c == "{":
            stack.append(("block", ""))
        elif c == "}" and stack:
            stack.pop()
        i += 1
    return found, bytes_readers


def display(qualified):
    return qualified[len("tolvane::"):] if qualified.startswith("tolvane::") else qualified


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    headers, direct, hooks, missing, readers, unemitted = set(), {}, {}, [], set(), []
    for top in FOLDERS:
        for folder, _, files in os.walk(os.path.join(args.root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, args.root)
                text = strip_comments(open(path, encoding="utf-8").read())
                found, with_bytes = scan(text)
                if name.endswith(".h"):
                    for qualified, with_path in found:
                        if "(anonymous)" in qualified:
                            continue
                        headers.add(rel)
                        direct[qualified] = with_path
                        if qualified in with_bytes:
                            readers.add(qualified)
                    continue
                instantiated = {(m.group(1), m.group(2)) for m in READ_NODE_FOR.finditer(text)}
                for m in READ_NODE.finditer(text):
                    for node in ("ValueNode", "BytesNode"):
                        if (m.group(1), node) not in instantiated:
                            unemitted.append("%s: %s::readNode<json::%s>" % (rel, m.group(1), node))
                declared = {m.group(1).split("::")[-1]: m.group(2) for m in HOOK.finditer(text)}
                for qualified, _ in found:
                    short = qualified.split("::")[-1]
                    if short in declared:
                        hooks[declared[short]] = "%s (%s)" % (display(qualified).replace("(anonymous)::", ""), name)
                    else:
                        missing.append("%s: %s" % (rel, display(qualified)))
    if unemitted:
        print("generate_decoders.py: member tables defined in .cpp files need an explicit instantiation for "
              "each node kind (template T T::readNode<json::ValueNode>(json::ValueNode&); and the same for "
              "json::BytesNode), or an optimised build cannot link the files that read them:\n  "
              + "\n  ".join(unemitted), file=sys.stderr)
        return 1
    if missing:
        print("generate_decoders.py: types with fromJson declared in .cpp files need "
              "TOLVANE_JSON_DECODER_HOOK(Type, hookName) (core/JsonDecoderHook.h) so the fuzz driver can feed them:\n  "
              + "\n  ".join(missing), file=sys.stderr)
        return 1

    lines = [
        "// Generated at build time by fuzz/generate_decoders.py: every type that reads",
        "// itself from JSON, in TolvaneKit and TolvaneMac. Not kept in the sources.",
        '#include "fuzz/Decoders.h"',
        '#include "fuzz/ReaderComparison.h"',
        "",
    ]
    lines += ['#include "%s"' % h for h in sorted(headers)]
    lines += ["", "namespace tolvane::jsonDecoderHooks {"]
    lines += ["void %s(const QJsonValue& value);" % hook for hook in sorted(hooks)]
    lines += ["} // namespace tolvane::jsonDecoderHooks", "", "namespace tolvane::fuzz {", "",
              "const QList<Decoder>& decoders()", "{", "    static const QList<Decoder> all{"]
    for qualified in sorted(direct):
        call = "%s::fromJson(v, QString())" % qualified if direct[qualified] else "%s::fromJson(v)" % qualified
        lines.append('        {"%s", [](const QJsonValue& v) { (void)%s; }, &exampleOf<%s>},'
                     % (display(qualified), call, qualified))
    for hook in sorted(hooks):
        lines.append('        {"%s", &tolvane::jsonDecoderHooks::%s, nullptr},' % (hooks[hook], hook))
    lines += ["    };", "    return all;", "}", "", "const QList<ByteReader>& byteReaders()", "{",
              "    static const QList<ByteReader> all{"]
    for qualified in sorted(readers):
        lines.append('        {"%s", &compareReaders<%s>},' % (display(qualified), qualified))
    lines += ["    };", "    return all;", "}", "", "} // namespace tolvane::fuzz", ""]
    text = "\n".join(lines)
    # Rewritten only when it changes, so an unrelated edit rebuilds nothing.
    if not os.path.exists(args.out) or open(args.out, encoding="utf-8").read() != text:
        os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
        open(args.out, "w", encoding="utf-8").write(text)
    print("generate_decoders.py: %d decoders (%d declared in .cpp files, %d with a byte reader) from %d headers"
          % (len(direct) + len(hooks), len(hooks), len(readers), len(headers)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
