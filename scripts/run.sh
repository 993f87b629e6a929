#!/usr/bin/env bash
# Sets up, builds and runs Tolvane Desktop against the stand-in home server and
# its demo fleet on 127.0.0.1, in a demo profile of its own: settings, data and
# cache folders under build/<preset>/demo-profile, keychain items kept in memory for
# the run, signed in with the demo password.
#   scripts/run.sh                 opens the main window, signed in
#   scripts/run.sh --signed-out    opens the sign-in screen (any name, the demo password)
#   scripts/run.sh --widgets       also opens the preview window of the kit's fleet store and
#                                  status widgets (TOLVANE_HOMESIM_STATUS_MODE picks the report)
# TOLVANE_RUN_PRESET picks the build (dev by default; ci reuses the test build).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
preset=${TOLVANE_RUN_PRESET:-dev}
cmake --preset "$preset"
cmake --build --preset "$preset" --target tolvane-desktop tolvane-homesim
port=${TOLVANE_HOMESIM_PORT:-8787}
password=${TOLVANE_HOMESIM_PASSWORD:-tolvane-demo}
listener_port=${TOLVANE_LISTENER_PORT:-47391}
ttyd_port=${TOLVANE_TTYD_PORT:-47681}
pages_port=${TOLVANE_PAGES_PORT:-47393}

# The demo profile's launcher folder: the endpoints file (this computer's
# listener and the fleet's ttyd servers, all stand-ins on loopback), the
# listener token and the ttyd credentials, private to the profile. Sessions
# started through the listener stand-in live in a tmux server of the profile.
profile="$PWD/build/$preset/demo-profile"
launchers="$profile/remote-launchers"
mkdir -p "$profile/config" "$profile/data" "$profile/cache" "$launchers" "$profile/tmux"
chmod 700 "$profile" "$profile/config" "$profile/data" "$profile/cache" "$launchers" "$profile/tmux"
if [ ! -s "$launchers/trigger-token.txt" ]; then
    (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=' > "$launchers/trigger-token.txt")
fi
if [ ! -s "$launchers/ttyd-basic.txt" ]; then
    (umask 077; printf 'demo:%s' "$(head -c 12 /dev/urandom | base64 | tr -d '/+=')" | base64 > "$launchers/ttyd-basic.txt")
fi
basic=$(cat "$launchers/ttyd-basic.txt")
(umask 077; cat > "$launchers/fleet-terminals.json" <<JSON
{
  "mac": {"host": "127.0.0.1", "port": $listener_port, "basic": "$basic"},
  "studio-mac": {"host": "127.0.0.1", "port": $ttyd_port, "basic": "$basic"},
  "workstation": {"host": "127.0.0.1", "port": $ttyd_port, "basic": "$basic"},
  "build-box": {"host": "127.0.0.1", "port": $ttyd_port, "basic": "$basic"},
  "server": {"host": "127.0.0.1", "port": $ttyd_port, "basic": "$basic"}
}
JSON
)
export TMUX_TMPDIR="$profile/tmux"

TOLVANE_HOMESIM_PASSWORD="$password" build/$preset/homesim/tolvane-homesim --port "$port" \
    --listener-port "$listener_port" --listener-token-file "$launchers/trigger-token.txt" \
    --ttyd-port "$ttyd_port" --ttyd-basic-file "$launchers/ttyd-basic.txt" --pages-port "$pages_port" &
sim=$!
trap 'kill $sim 2>/dev/null || true; tmux kill-server 2>/dev/null || true' EXIT
# Wait until the server listens (at most 5 s).
for _ in $(seq 50); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
    sleep 0.1
done

# The demo fleet's live sessions of this computer (the machine its registry
# marks local) run here as tmux sessions named "<cli>-<session id>", so that
# their rows open their terminals (harmless programs, in the profile's tmux server).
if command -v tmux >/dev/null; then
    for name in $(build/$preset/homesim/tolvane-homesim --local-tmux-names); do
        tmux new-session -d -s "$name" -x 120 -y 32 cat 2>/dev/null || true
    done
fi
echo "Demo sign-in: any name, password: $password"
XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" XDG_CACHE_HOME="$profile/cache" \
TOLVANE_DEMO_SERVER="http://127.0.0.1:$port" TOLVANE_DEMO_PASSWORD="$password" \
TOLVANE_DEMO_PAGES_ORIGIN="http://127.0.0.1:$pages_port" \
TOLVANE_REMOTE_LAUNCHERS="$launchers" TOLVANE_LISTENER_PORT="$listener_port" \
    build/$preset/TolvaneMac/tolvane-desktop "$@"
