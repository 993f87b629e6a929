#!/usr/bin/env bash
# Sets up, builds and runs Tolvane Desktop against the stand-in home server and
# its demo fleet on 127.0.0.1, in a demo profile of its own: settings, data and
# cache folders under build/dev/demo-profile, keychain items kept in memory for
# the run, signed in with the demo password.
#   scripts/run.sh                 opens the main window, signed in
#   scripts/run.sh --signed-out    opens the sign-in screen (any name, the demo password)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset dev
cmake --build --preset dev --target tolvane-desktop tolvane-homesim
port=${TOLVANE_HOMESIM_PORT:-8787}
password=${TOLVANE_HOMESIM_PASSWORD:-tolvane-demo}
TOLVANE_HOMESIM_PASSWORD="$password" build/dev/homesim/tolvane-homesim --port "$port" &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
# Wait until the server listens (at most 5 s).
for _ in $(seq 50); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
    sleep 0.1
done

profile="$PWD/build/dev/demo-profile"
mkdir -p "$profile/config" "$profile/data" "$profile/cache"
chmod 700 "$profile" "$profile/config" "$profile/data" "$profile/cache"
echo "Demo sign-in: any name, password: $password"
XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" XDG_CACHE_HOME="$profile/cache" \
TOLVANE_DEMO_SERVER="http://127.0.0.1:$port" TOLVANE_DEMO_PASSWORD="$password" \
    build/dev/TolvaneMac/tolvane-desktop "$@"
