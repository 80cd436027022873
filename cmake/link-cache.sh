#!/usr/bin/env bash
# The build's linker launcher: a cache of linked programs, as the compiler
# cache is of objects. The compiler cache gives a new clone the same object
# files that an earlier build on this machine made, but every program would
# still be linked again, and the GNU linker needs three to six minutes for
# each large MinGW test program (the Windows build linked by ld.lld does
# without the cache: it links faster than the key is hashed). The key is
# every argument of the link, the bytes of every input file it names (for a
# thin archive, of its members too), and the installed packages (the
# toolchain and the system libraries); a hit copies the stored program
# instead of linking.
# Usage: link-cache.sh <link command...>
# QV_LINK_CACHE=<folder> moves the cache, QV_LINK_CACHE=off turns it off;
# QV_LINK_CACHE_MAXSIZE (in MiB, default 6144) bounds it.
set -uo pipefail

cache="${QV_LINK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillotone-solivane/links}"
if [ "$cache" = off ] || ! command -v dpkg-query >/dev/null 2>&1; then
  exec "$@"
fi

out=""
implib=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    -o) out="${args[i + 1]:-}" ;;
    -Wl,--out-implib,*) implib="${args[i]#-Wl,--out-implib,}" ;;
  esac
done
[ -n "$out" ] || exec "$@"
# Lists a thin archive's members (paths from the current folder).
ar="$(command -v llvm-ar || command -v ar)" || exec "$@"

key="$(
  {
    command -v zstd >/dev/null 2>&1 && echo zstd
    printf '%s\0' "$@"
    dpkg-query -W -f '${Package} ${Version}\n' 2>/dev/null
    env | grep -E '^(LIBRARY_PATH|GCC_EXEC_PREFIX|COMPILER_PATH)=' || true
    for a in "$@"; do
      f="${a#@}"
      if [ -f "$f" ] && [ "$f" != "$out" ] && [ "$f" != "$implib" ]; then
        printf '%s\n' "$f"
        cat -- "$f"
        # A thin archive holds only the paths of its members: their bytes
        # count too, or a changed object would fetch the program linked
        # from the old one.
        if [ "$(head -c 8 -- "$f" | tr -d '\0')" = '!<thin>' ]; then
          members="$("$ar" t "$f")" && [ -n "$members" ] || members="unlisted $$ $(date +%s%N)"
          while IFS= read -r member; do
            printf '%s\n' "$member"
            cat -- "$member" 2>/dev/null || echo "missing $$ $(date +%s%N)"
          done <<<"$members"
        fi
      fi
    done
  } | sha256sum | cut -c1-64
)"
entry="$cache/${key:0:2}/$key"

# Programs are stored compressed when zstd is there (a test program with its
# line tables shrinks to about a quarter), so the cache holds more trees.
if command -v zstd >/dev/null 2>&1; then
  store() { zstd -q -1 -f -o "$2" -- "$1"; }
  fetch() { zstd -q -d -f -o "$2" -- "$1"; }
else
  store() { cp -f -- "$1" "$2"; }
  fetch() { cp -f -- "$1" "$2"; }
fi

# An empty program is never a good entry (a link of the same output racing
# this one could leave one): such an entry is dropped and the link made.
if [ -f "$entry/program" ]; then
  if fetch "$entry/program" "$out" && [ -s "$out" ] &&
     { [ -z "$implib" ] || [ ! -f "$entry/implib" ] || fetch "$entry/implib" "$implib"; }; then
    chmod +x "$out" 2>/dev/null
    touch "$entry" 2>/dev/null
    exit 0
  fi
  rm -rf "$entry"
fi

"$@"
status=$?
[ $status -eq 0 ] || exit $status
[ -s "$out" ] || exit 0

# Store under a temporary name first: parallel links must never see half an entry.
mkdir -p "$cache/${key:0:2}" 2>/dev/null || exit 0
tmp="$(mktemp -d "$cache/${key:0:2}/.tmp.XXXXXX" 2>/dev/null)" || exit 0
if store "$out" "$tmp/program" 2>/dev/null &&
   { [ -z "$implib" ] || [ ! -f "$implib" ] || store "$implib" "$tmp/implib"; } &&
   mv -T "$tmp" "$entry" 2>/dev/null; then
  :
else
  rm -rf "$tmp"
fi

# Keep the cache under its bound: the least recently used entries go first.
limit=$(( ${QV_LINK_CACHE_MAXSIZE:-6144} * 1024 * 1024 ))
used="$(du -sb "$cache" 2>/dev/null | cut -f1)"
if [ -n "$used" ] && [ "$used" -gt "$limit" ]; then
  (
    exec 9>"$cache/.trim.lock"
    flock -n 9 || exit 0
    find "$cache" -mindepth 2 -maxdepth 2 -type d ! -name '.tmp.*' -printf '%T@ %p\n' | sort -n |
      while read -r _ dir; do
        [ "$(du -sb "$cache" | cut -f1)" -gt $(( limit * 8 / 10 )) ] || break
        rm -rf "$dir"
      done
  )
fi
exit 0
