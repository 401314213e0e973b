# Sourced by the scripts that need a private X server (the window tests, the keys-only run).
# start_xvfb starts one on a display nobody else holds: the server picks the free number and
# takes its lock itself, so two scripts starting at the same moment never share a display (a
# scan of the lock files first, then a start, let both pick the same number). Sets xpid and
# disp (":N"); returns 1 if no server came up.
start_xvfb() {
  local f n i
  f=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$f" >/dev/null 2>&1 &
  xpid=$!
  # The number is written once the server takes connections.
  for i in $(seq 100); do
    [ -s "$f" ] && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  n=$(tr -dc 0-9 <"$f")
  rm -f "$f"
  if [ -z "$n" ]; then
    kill "$xpid" 2>/dev/null
    xpid=""
    return 1
  fi
  disp=":$n"
}
