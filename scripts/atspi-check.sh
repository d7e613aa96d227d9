#!/usr/bin/env bash
# Starts the program on its own X server and D-Bus session, with the
# accessibility bridge on, and checks over AT-SPI (as a screen reader sees
# it) that every control on the catalogue's screen has a name.
#   atspi-check.sh PROGRAM EMPTY-DATABASE
set -euo pipefail
if [ -z "${QM_ATSPI_INNER:-}" ]; then
  export QM_ATSPI_INNER=1
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi
program=$1
work=$(mktemp -d)
trap 'kill "${pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/db" "$work/config"
cp "$2" "$work/db/CCounts.DB"
printf '[Files]\nDBDirectory=%s\n' "$work/db" > "$work/config/quillmark.ini"
# The bridge lives in the X11 platform, not in the offscreen one tests use.
export QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QM_SINGLE_INSTANCE_KEY="atspi-$$"
# Under the sanitizers: libxkbcommon-x11 hands strndup strings that end at
# their length, not at a zero, which the strict string check reads past.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="${ASAN_OPTIONS//strict_string_checks=1/strict_string_checks=0}"
fi
"$program" > "$work/program.log" 2>&1 &
pid=$!
# The tree is on the bus once the catalogue shows.
for _ in $(seq 1 60); do
  if /usr/bin/python3 "$(dirname "$0")/atspi-dump.py" Quillmark --showing 2>/dev/null | grep -q 'tree "'; then
    break
  fi
  sleep 0.5
done
/usr/bin/python3 "$(dirname "$0")/atspi-dump.py" Quillmark --check || { cat "$work/program.log" >&2; exit 1; }
