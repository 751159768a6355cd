#!/usr/bin/env bash
# Runs the program's chat steps over the real Win32 window system under Wine, against the
# Qianniu stand-in, and checks what its input box received.
#   wine-chat-test.sh DIR-WITH-EXES WINEPREFIX
# The prefix is kept in the build folder: the first run creates it (about 15 s), later runs
# reuse it (about 2 s).
set -euo pipefail
exes=$(cd "$1" && pwd)
mkdir -p "$2"
export WINEPREFIX=$(cd "$2" && pwd)
export WINEDEBUG=-all
export LC_ALL=zh_CN.UTF-8
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINESERVER=$wineserver

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The command program lives in a Qianniu-like folder; Wine's drive Z: is the Unix root.
mkdir -p "$work/AliWorkbench"
cp "$exes/WWcmd.exe" "$work/AliWorkbench/WWcmd.exe"
windows_path() { echo "Z:${1//\//\\}"; }
export QIANNIU_STANDIN_RECORD
QIANNIU_STANDIN_RECORD=$(windows_path "$work/record.txt")

# A GBK text with CR LF inside, beginning with the empty lines the deliveries put first; then a
# text that code page 936 cannot hold, which goes as UTF-16.
text=$'\r\n\r\n亲，您的卡密：ABCD-1234-EFGH\r\n使用说明见邮件附件。\r\n\r\n谢谢惠顾！'
wide=$'谢谢😀\r\n再见'
printf '%s' "$text" >"$work/text.txt"
printf '%s' "$wide" >"$work/wide.txt"
seller='青鸾小店'
buyer='买家一号'

# All sends in one X session; wineserver -k ends the command program left hanging and the chat
# window it opened, -w lets every Wine process end before Xvfb does.
#  1, 2: typed, each text whole with one Enter, the window closed;
#  3: the command program opens the chat but does not end within the 2-s bound: nothing typed;
#  4, 5: with that chat still open, a path that cannot start and an empty path: nothing typed.
start=$(date +%s.%N)
xvfb-run -a sh -c '
  wine=$1 driver=$2 command=$3 seller=$4 buyer=$5 text=$6 wide=$7 wineserver=$8
  "$wine" "$driver" "$command" "$seller" "$buyer" "$text" 300; echo "status $?"
  "$wine" "$driver" "$command" "$seller" "$buyer" "$wide" 300; echo "status $?"
  QIANNIU_STANDIN_HANG_MS=30000 "$wine" "$driver" "$command" "$seller" "买家三号" "$text" 300 2000
  echo "status $?"
  "$wine" "$driver" "Z:\\nowhere\\WWcmd.exe" "$seller" "买家四号" "$text" 300; echo "status $?"
  "$wine" "$driver" "" "$seller" "买家五号" "$text" 300; echo "status $?"
  "$wineserver" -k
  "$wineserver" -w' sh \
  "$wine" "$exes/chat-driver.exe" "$(windows_path "$work/AliWorkbench/WWcmd.exe")" \
  "$seller" "$buyer" "$(windows_path "$work/text.txt")" "$(windows_path "$work/wide.txt")" \
  "$wineserver" >"$work/driver.out" 2>&1 || true
end=$(date +%s.%N)
echo "wine step took $(awk "BEGIN{printf \"%.1f\", $end - $start}") s (prefix $WINEPREFIX)"
cat "$work/driver.out"

hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }
sent() { printf '%s\n' "OPENED $(hex "$buyer")" "SETTEXT $(hex "$1")" "KEYDOWN 13" "KEYUP 13" "CLOSE"; }
expected=$(sent "$text"; sent "$wide"; echo "OPENED $(hex '买家三号')")
got=$(cat "$work/record.txt" 2>/dev/null || true)
# ChatOutcome: 0 typed, 1 command not started, 4 command not ended.
statuses=$(grep '^status ' "$work/driver.out" | tr '\n' ' ')
if [ "$statuses" != "status 0 status 0 status 4 status 1 status 1 " ] || [ "$got" != "$expected" ]; then
  echo "driver statuses: $statuses (expected 0 0 4 1 1)"
  echo "expected:"; echo "$expected"
  echo "received:"; echo "$got"
  exit 1
fi
echo "the chat window received each whole text, one Enter each, and was closed each time;"
echo "nothing was typed when the command program hung, could not start or had no path"
