# Sourced by the build scripts: one compiler cache per user, outside every
# clone, so a new clone (CI's included) reuses what earlier builds on this
# machine compiled. Paths are made relative to the clone's root and the build
# folder is left out of the hash, so two clones in different folders share
# their hits.
: "${root:?root must be set before sourcing ccache-env.sh}"
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/quillotone-solivane/ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
mkdir -p "$CCACHE_DIR"
