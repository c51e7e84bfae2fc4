# Sourced by the scripts that start the real program under Xvfb: a
# temporary folder ($tmp) removed at exit with the program ($app_pid) and the
# server, and start_xvfb WxH, which sets DISPLAY (exit 77 when no server
# starts); $XVFB_ARGS are added to the server's arguments.
tmp=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp ${XVFB_ARGS:-} 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
  [ -s "$tmp/display" ] || { echo "skip: Xvfb did not start"; exit 77; }
  export DISPLAY=":$(cat "$tmp/display")"
}
