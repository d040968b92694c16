# What tests/web/run and bench/web/run share (sourced, after `set -euo
# pipefail`): puppeteer-core as the lock file pins it, a scratch folder, a
# private PulseAudio with two null sinks, "game" (the default) and "ear" (for
# the browser the ear player listens to), whose monitors the recorders hear;
# and a static server on 127.0.0.1. Every process started here is ended by its
# id when the script exits.
web_tests=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# puppeteer-core, installed again only when the lock file changes.
web_install_driver() {
  if ! cmp -s "$web_tests/package-lock.json" "$web_tests/node_modules/.vaksotet-lock" 2>/dev/null; then
    (cd "$web_tests" && npm ci --no-audit --no-fund --loglevel=error) >&2
    cp "$web_tests/package-lock.json" "$web_tests/node_modules/.vaksotet-lock"
  fi
}

# web_scratch NAME: a fresh $scratch folder; it and every id in $pids go at exit.
web_scratch() {
  scratch=$(mktemp -d "/tmp/$1-XXXXXX")
  pids=()
  trap web_finish EXIT
}
web_finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}

# The private PulseAudio, made the default for every program started after it.
web_start_pulse() {
  mkdir -p "$scratch/pulse/run" "$scratch/pulse/state" "$scratch/home"
  chmod 700 "$scratch/pulse/run"
  echo "autospawn = no" >"$scratch/pulse/client.conf"
  export PULSE_SERVER="unix:$scratch/pulse/native" PULSE_CLIENTCONFIG="$scratch/pulse/client.conf"
  export PULSE_RUNTIME_PATH="$scratch/pulse/run" PULSE_STATE_PATH="$scratch/pulse/state"
  HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/pulse/run" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --log-target=stderr \
    --load="module-native-protocol-unix socket=$scratch/pulse/native auth-anonymous=1" \
    --load="module-null-sink sink_name=game" --load="module-null-sink sink_name=ear" >"$scratch/pulse.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do pactl list short sinks 2>/dev/null | grep -q game && break; sleep 0.1; done
  pactl set-default-sink game
}

# Serves $scratch/www as any static host would; exports where (VAKSOTET_WEB_BASE)
# and the scratch folder the cases keep their files in (VAKSOTET_WEB_SCRATCH).
web_serve() {
  /usr/bin/python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$scratch/www" >"$scratch/http.log" 2>&1 &
  pids+=($!)
  local port=
  for _ in $(seq 100); do
    port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$scratch/http.log" | head -n 1)
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$scratch/http.log" >&2; exit 1; }
  export VAKSOTET_WEB_BASE="http://127.0.0.1:$port" VAKSOTET_WEB_SCRATCH="$scratch"
}
