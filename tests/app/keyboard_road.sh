#!/usr/bin/env bash
# A clerk's road through the window by keyboard alone, on a real X server:
# start, find a product through the filter row, add it with a quantity, a
# second product likewise, save the order as a PDF file, end the program.
# The order file and the PDF are read back afterwards.
#
# usage: keyboard_road.sh ZAYAVKA ZV CATALOG_GEN
set -euo pipefail
zayavka=$1
zv=$2
catalog_gen=$3

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    # ROAD_SHOT=FILE.png keeps a picture of the screen as the road ended.
    if [ -n "${ROAD_SHOT:-}" ] && [ -n "${DISPLAY:-}" ] && command -v import >/dev/null; then
        import -window root "$ROAD_SHOT" || true
    fi
    [ -f "$work/app.log" ] && sed 's/^/  app: /' "$work/app.log" >&2
    exit 1
}

prog=$work/prog
mkdir -p "$prog" "$work/home" "$work/run"
chmod 700 "$work/run"
cp "$zayavka" "$prog/zayavka"
"$catalog_gen" --count 3000 --seed 7 "$prog/price.zv" >/dev/null
printf '[Client]\r\nKlient=Road\r\nAdres=Street 1\r\nTelefon=1\r\nKontaktLico=Clerk\r\n' \
    >"$prog/Zetrovo.ini"
# Two products of the catalog, by their codes.
mapfile -t codes < <("$zv" dump "$prog/price.zv" | tail -n +2 | cut -f1 | sed -n '10p;20p')
[ "${#codes[@]}" -eq 2 ] || fail "no codes in the catalog"

# An X server of its own, at the size of a small office screen.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$work/display")
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
# A Russian clerk's keyboard layout: the menus' letters are Cyrillic.
setxkbmap -layout ru 2>/dev/null || fail "setxkbmap failed"

(cd "$prog" && exec ./zayavka) >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 30 xdotool search --sync --name "Заявка по каталогу" | head -n1) ||
    fail "no window"
xdotool windowfocus --sync "$window"
sleep 1

keys() {
    for key in "$@"; do
        xdotool key "$key"
        sleep 0.4
    done
}
# Without a window manager nobody gives the main window the keyboard back
# when a dialog closes; a desktop does.
refocus() {
    xdotool windowfocus --sync "$window"
    sleep 0.3
}
# Waits until the keyboard is on another window than `from` (a dialog or a
# box has opened) and prints that window.
focus_leaves() {
    local from=$1 now
    for _ in $(seq 100); do
        now=$(xdotool getwindowfocus -f 2>/dev/null || true)
        if [ -n "$now" ] && [ "$now" != "$from" ]; then
            echo "$now"
            return 0
        fi
        sleep 0.1
    done
    fail "no dialog opened"
}
typed() {
    xdotool type --delay 60 "$1"
    sleep 0.4
}

# Up from the first row is the filter cell of the code column; Enter
# filters, Down returns to the rows, Enter opens the quantity dialog.
for n in 0 1; do
    keys Up ctrl+a
    typed "${codes[$n]}"
    keys Return Down Return
    focus_leaves "$window" >/dev/null
    typed "$((n + 3))"
    keys Return
    refocus
done

# Сервис (Alt+С), "Сохранить заказ в PDF..." (З), the file name, Enter; the
# offer to open it answered with Esc.
refocus
keys alt+Cyrillic_es Cyrillic_ze
files=$(focus_leaves "$window")
typed "$work/order.pdf"
keys Return
focus_leaves "$files" >/dev/null
keys Escape
refocus
# Файл (Alt+Ф), "Выход" (В), and Yes to the question.
keys alt+Cyrillic_ef Cyrillic_ve
focus_leaves "$window" >/dev/null
keys Return
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end"
wait "$app_pid" || fail "the program ended with an error"
app_pid=""

lines=$("$zv" dump "$prog/Zakaz1.zv" 2>/dev/null | tail -n +2 | sort) || fail "no order file"
expected=$(printf '%s\t3\n%s\t4\n' "${codes[0]}" "${codes[1]}" | sort)
[ "$lines" = "$expected" ] || fail "order holds [$lines], expected [$expected]"
[ -s "$work/order.pdf" ] || fail "no PDF"
if command -v pdftotext >/dev/null; then
    text=$(pdftotext "$work/order.pdf" -)
    for code in "${codes[@]}"; do
        grep -q -- "$code" <<<"$text" || fail "the PDF lacks $code"
    done
fi
echo "keyboard road: two lines ordered and saved as PDF, the program ended"
