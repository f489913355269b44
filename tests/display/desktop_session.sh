#!/usr/bin/env bash
# Run by CTest inside xvfb-run and dbus-run-session: "desktop_session.sh CMD..." with
# TOVK_SESSION=desktop starts the desktop a user has (window manager, compositor, secret
# service with an unlocked login keyring, notification daemon, tray watcher, the IBus input
# method framework with its XIM bridge), waits until each one answers, runs CMD and ends them.
# With TOVK_KEYRING=activated no keyring is started or unlocked: the bus starts the secret
# service on first use (its bus configuration names it). With TOVK_SESSION=bare it runs CMD
# on the bare X
# server.
# For CMD: TOVK_NOTIFICATIONS names a file that collects the notifications shown, and
# TOVK_KEYRING_PASSWORD is the login keyring's password.
set -uo pipefail
if [[ ${TOVK_SESSION:-desktop} == bare ]]; then
  exec "$@"
fi
: "${TOVK_DESKTOP_TOOL:?is the path of desktop_tool}"
session=$(mktemp -d)
pids=()
ibus_pid=
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [[ -n $ibus_pid ]] && kill "$ibus_pid" 2>/dev/null
  rm -rf "$session"
}
trap cleanup EXIT

fail() {
  echo "desktop_session: $*" >&2
  exit 1
}

# The services keep their own files apart from the program's (which the test moves).
export HOME=$session/home XDG_DATA_HOME=$session/data XDG_CONFIG_HOME=$session/config
export XDG_CACHE_HOME=$session/cache XDG_RUNTIME_DIR=$session/run
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Notifications as they are sent, whoever sends them.
export TOVK_NOTIFICATIONS=$session/notifications
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
  >"$TOVK_NOTIFICATIONS" 2>&1 &
pids+=($!)

openbox --sm-disable >"$session/openbox.log" 2>&1 &
pids+=($!)
"$TOVK_DESKTOP_TOOL" wait-wm || fail "openbox did not start: $(cat "$session/openbox.log")"

xcompmgr >"$session/xcompmgr.log" 2>&1 &
pids+=($!)
"$TOVK_DESKTOP_TOOL" wait-compositor || fail "xcompmgr did not start: $(cat "$session/xcompmgr.log")"

if [[ ${TOVK_KEYRING:-unlocked} == activated ]]; then
  # No login made or unlocked a keyring: the bus starts the secret service (and its prompter,
  # on this display) when a program first asks for it, in the session's folders.
  vars=(HOME XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR DISPLAY)
  [[ -n ${XAUTHORITY:-} ]] && vars+=(XAUTHORITY)
  dbus-update-activation-environment "${vars[@]}" || fail "could not set the bus's environment"
else
  # The login keyring, made and unlocked with this password as a login does.
  export TOVK_KEYRING_PASSWORD=tovk-display-test
  printf '%s' "$TOVK_KEYRING_PASSWORD" |
    gnome-keyring-daemon --foreground --unlock --components=secrets >"$session/keyring.log" 2>&1 &
  pids+=($!)
  gdbus wait --session --timeout 20 org.freedesktop.secrets ||
    fail "no secret service on the bus: $(cat "$session/keyring.log")"
fi

/usr/lib/notification-daemon/notification-daemon >"$session/notifyd.log" 2>&1 &
pids+=($!)
gdbus wait --session --timeout 20 org.freedesktop.Notifications || fail "no notification daemon"

status-notifier-watcher >"$session/watcher.log" 2>&1 &
pids+=($!)
gdbus wait --session --timeout 20 org.kde.StatusNotifierWatcher || fail "no tray watcher"

# The input method framework, as GNOME runs it: ibus-daemon daemonised (it would otherwise
# end with the shell that started it), with its XIM bridge for X terminals, and the
# toolkits' variables that send the applications' keys through it. Its address is passed on
# directly: the tests move HOME and XDG_CONFIG_HOME, where the daemon writes it.
# TOVK_IM=fcitx5: none here; the test starts Fcitx5 itself, in the folders it gives the
# program (tests/display/fcitx5_session.sh).
if [[ ${TOVK_IM:-ibus} != fcitx5 ]] && command -v ibus-daemon >/dev/null; then
  ibus-daemon --daemonize --xim --replace --panel=disable --emoji-extension=disable \
    >"$session/ibus.log" 2>&1
  for ((i = 0; i < 100; i++)); do
    IBUS_ADDRESS=$(ibus address 2>/dev/null) && [[ $IBUS_ADDRESS == unix:* ]] &&
      ibus list-engine >/dev/null 2>&1 && break
    IBUS_ADDRESS=
    sleep 0.1
  done
  [[ -n $IBUS_ADDRESS ]] || fail "ibus-daemon did not start: $(cat "$session/ibus.log")"
  IBUS_ADDRESS_FILE=$(ls "$XDG_CONFIG_HOME"/ibus/bus/* | head -1) # Qt reads this one
  ibus_pid=$(sed -n 's/^IBUS_DAEMON_PID=//p' "$IBUS_ADDRESS_FILE")
  export IBUS_ADDRESS IBUS_ADDRESS_FILE GTK_IM_MODULE=ibus QT_IM_MODULE=ibus XMODIFIERS=@im=ibus
fi

"$@"
