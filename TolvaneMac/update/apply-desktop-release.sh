#!/bin/bash
# Tolvane Desktop's update helper, installed read-only beside the program and
# always run as: /bin/bash apply-desktop-release.sh ARTIFACT SHA256 BUNDLE TEAM MODE
#   MODE "--verify": exit 0 only when ARTIFACT has the SHA-256 digest, its
#                    release.json names BUNDLE and TEAM, and its program is an
#                    ELF file for this computer's machine type.
#   MODE <pid>:      verifies the same, waits until process <pid> has ended,
#                    unpacks beside the install, swaps the two by rename,
#                    writes update-result.json to the update cache and starts
#                    the new program.
# In the demo profile (TOLVANE_DEMO_SERVER set) the install is a copy under
# the profile's data folder, so the build tree is never replaced.
set -u
artifact=${1:-}
digest=${2:-}
bundle=${3:-}
team=${4:-}
mode=${5:-}
if [ $# -ne 5 ] || [ -z "$artifact" ] || [ -z "$mode" ]; then
    echo "usage: apply-desktop-release.sh ARTIFACT SHA256 BUNDLE TEAM --verify|PID" >&2
    exit 2
fi
cache=${XDG_CACHE_HOME:-$HOME/.cache}/Tolvane/Tolvane/TolvaneDesktopUpdate # the app's cache location
[ -n "${TOLVANE_UPDATE_CACHE:-}" ] && cache=$TOLVANE_UPDATE_CACHE
result="$cache/update-result.json"

json_text() { # the value of one text member of a flat JSON object on stdin
    sed -n "s/.*\"$1\"[[:space:]]*:[[:space:]]*\"\([^\"]*\)\".*/\1/p" | head -n 1
}
elf_machine() { # bytes 18-19 of an ELF header, as hex
    od -An -tx1 -j18 -N2 | tr -d ' \n'
}

verify() {
    local actual
    actual=$(sha256sum -- "$artifact" 2>/dev/null | cut -d' ' -f1) || actual=""
    if [ -z "$actual" ] || [ "${actual,,}" != "${digest,,}" ]; then
        echo "digest mismatch for $(basename -- "$artifact")"
        return 1
    fi
    local info
    info=$(unzip -p -- "$artifact" release.json 2>/dev/null) || { echo "release.json missing"; return 1; }
    if [ "$(printf '%s' "$info" | json_text bundleId)" != "$bundle" ] || [ "$(printf '%s' "$info" | json_text teamId)" != "$team" ]; then
        echo "release.json names another bundle or team"
        return 1
    fi
    local program
    program=$(printf '%s' "$info" | json_text binary)
    [ -n "$program" ] || program=tolvane-desktop
    if [ "$(unzip -p -- "$artifact" "$program" 2>/dev/null | head -c 4 | od -An -tx1 | tr -d ' \n')" != "7f454c46" ]; then
        echo "$program is not an ELF program"
        return 1
    fi
    if [ "$(unzip -p -- "$artifact" "$program" 2>/dev/null | elf_machine)" != "$(elf_machine < /bin/bash)" ]; then
        echo "$program is built for another machine"
        return 1
    fi
    return 0
}

write_result() { # ok [error text]
    mkdir -p -- "$cache" && chmod 700 -- "$cache"
    if [ "$1" = true ]; then
        printf '{"ok":true}\n' > "$result.tmp"
    else
        local text=${2//\\/\\\\}
        text=${text//\"/\\\"}
        printf '{"ok":false,"error":"%s"}\n' "$text" > "$result.tmp"
    fi
    mv -f -- "$result.tmp" "$result"
}

if [ "$mode" = "--verify" ]; then
    verify
    exit $?
fi

case "$mode" in
    ''|*[!0-9]*) echo "the last argument must be --verify or a process id" >&2; exit 2 ;;
esac

verify || exit 3

install_dir=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
if [ -n "${TOLVANE_DEMO_SERVER:-}" ]; then
    install_dir=${XDG_DATA_HOME:-$HOME/.local/share}/demo-install
    mkdir -p -- "$install_dir"
    echo "demo profile: installing into $install_dir, not the build tree"
fi

# Wait for the running app to end (at most 10 minutes).
for _ in $(seq 3000); do
    kill -0 "$mode" 2>/dev/null || break
    sleep 0.2
done
if kill -0 "$mode" 2>/dev/null; then
    write_result false "Tolvane did not close, so the update was not installed."
    exit 4
fi

parent=$(dirname -- "$install_dir")
staged=$(mktemp -d -- "$parent/.tolvane-update.XXXXXX") || { write_result false "Could not prepare the update folder."; exit 5; }
if ! unzip -q -- "$artifact" -d "$staged"; then
    rm -rf -- "$staged"
    write_result false "The update could not be unpacked."
    exit 5
fi
old="$install_dir.previous"
rm -rf -- "$old"
if ! mv -- "$install_dir" "$old" || ! mv -- "$staged" "$install_dir"; then
    [ -d "$old" ] && [ ! -e "$install_dir" ] && mv -- "$old" "$install_dir"
    rm -rf -- "$staged"
    write_result false "The update could not be put in place."
    exit 5
fi
write_result true
program=$(unzip -p -- "$artifact" release.json 2>/dev/null | json_text binary)
[ -n "$program" ] || program=tolvane-desktop
chmod +x -- "$install_dir/$program" 2>/dev/null
nohup "$install_dir/$program" >/dev/null 2>&1 &
exit 0
