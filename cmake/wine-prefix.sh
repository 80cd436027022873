#!/usr/bin/env bash
# Makes a fresh Wine prefix under each root given (removing an old one
# first), once per test run, before the tests start in parallel. Wine sets up
# the first; the others are copies of it, made before any test has started a
# Wine server in it (setting one up takes Wine 10 to 50 s of a busy machine,
# a copy a tenth of a second). No installer is offered (mscoree and mshtml are
# disabled) and Wine's crash dialog is switched off so a crashing test fails
# instead of waiting for a click.
set -euo pipefail
wine="${QV_WINE:-/usr/lib/wine/wine64}"
# Debian's wine64 installs its programs under /usr/lib/wine, which is not
# on every PATH: take wineserver from beside wine64 when it is there.
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"

make_prefix() {  # root
  local root="$1"
  export WINEPREFIX="$root/prefix" HOME="$root/home"
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if [ -n "${QV_WINE_KEEP:-}" ] && [ -f "$WINEPREFIX/system.reg" ]; then return 0; fi
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$root"
  mkdir -p "$root/home"
  "$wine" wineboot -i >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  # The test display has no window manager: Wine then waits two seconds for
  # one at every window it hides or destroys unless it manages the windows
  # itself (and draws their frames, which screenshots then show).
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  "$wineserver" -w
  link_wine_libraries "$WINEPREFIX/drive_c/windows/system32"
}

# A new prefix's system folder holds a copy of every Wine library, some 600
# MB a prefix. Wine loads its own libraries from where it is installed
# whatever the prefix holds, so each copy that is the installed file byte for
# byte becomes a link to it.
link_wine_libraries() {  # system folder
  local dlls="${QV_WINE_DLLS:-}" f
  if [ -z "$dlls" ]; then
    for dlls in /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/wine/x86_64-windows \
        /usr/lib64/wine/x86_64-windows /usr/local/lib/wine/x86_64-windows ""; do
      [ -f "$dlls/ntdll.dll" ] && break
    done
  fi
  [ -n "$dlls" ] || return 0
  for f in "$1"/*; do
    if [ -f "$f" ] && [ ! -L "$f" ] && cmp -s "$f" "$dlls/${f##*/}"; then
      ln -sf "$dlls/${f##*/}" "$f"
    fi
  done
}

# A copy of the prefix under root $1 for root $2: the user's folders in it
# (Documents, Desktop, ...) are links to the root's home, and lead to the
# copy's own home instead, so that no two runs share a folder.
copy_prefix() {  # from root, to root
  local from="$1" to="$2" link target
  if [ -n "${QV_WINE_KEEP:-}" ] && [ -f "$to/prefix/system.reg" ]; then return 0; fi
  WINEPREFIX="$to/prefix" "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$to"
  mkdir -p "$to/home"
  cp -a "$from/prefix" "$to/prefix"
  while IFS= read -r -d '' link; do
    target="$(readlink "$link")"
    case "$target" in
      "$from/home"|"$from/home/"*) ln -sfn "$to/home${target#"$from/home"}" "$link" ;;
    esac
  done < <(find "$to/prefix/drive_c/users" -type l -print0)
}

[ $# -gt 0 ] || exit 0
make_prefix "$1"
for root in "${@:2}"; do
  copy_prefix "$1" "$root"
done
