# Sourced after program_env.sh by the tests of the Fcitx5 desktop (KDE's and many others'):
# start_fcitx5 starts the daemon in the program's folders, as a user's session shares them,
# with a config of its own there (one group, holding the US layout and, with $1, that input
# method too) and the toolkits' variables that send the applications' keys through it.
# fcitx5_im prints the input method of the window with the focus. TOVK_FCITX5_VERBOSE gives
# Fcitx5's --verbose (e.g. "*=5": its key trace and the engine's word ends).
fcitx5_pid=
start_fcitx5() {
  mkdir -p "$XDG_CONFIG_HOME/fcitx5"
  {
    printf '[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=%s\n\n' "${1:-keyboard-us}"
    printf '[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n'
    [[ -n ${1:-} ]] && printf '[Groups/0/Items/1]\nName=%s\nLayout=\n\n' "$1"
    printf '[GroupOrder]\n0=Default\n'
  } >"$XDG_CONFIG_HOME/fcitx5/profile"
  fcitx5 --disable=wayland,waylandim,kimpanel,notificationitem ${TOVK_FCITX5_VERBOSE:+--verbose=$TOVK_FCITX5_VERBOSE} \
    >>"$work/fcitx5.log" 2>&1 &
  fcitx5_pid=$!
  gdbus wait --session --timeout 20 org.fcitx.Fcitx5 || {
    echo "fcitx5 did not start: $(cat "$work/fcitx5.log")"
    return 1
  }
  export GTK_IM_MODULE=fcitx QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx
  unset IBUS_ADDRESS IBUS_ADDRESS_FILE
}
fcitx5_im() {
  gdbus call --session -d org.fcitx.Fcitx5 -o /controller \
    -m org.fcitx.Fcitx.Controller1.CurrentInputMethod 2>/dev/null | sed -e "s/^('//" -e "s/',)$//"
}
