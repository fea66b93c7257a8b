#!/usr/bin/env bash
# Builds the game for the browser: WebAssembly from Debian's own toolchain (emscripten) and Debian's
# own source packages of the libraries the game uses, cross-built once into a cache folder that
# later runs reuse. Leaves build-web/site/ holding what a web server deploys (index.html, lumi.js,
# lumi.wasm, lumi.data, the manifest, its icons, the service worker and the privacy page).
#
#   bash scripts/build_web.sh            # everything, from a clean clone
#   LUMI_WEB_CACHE=DIR bash scripts/...  # where the cross-built libraries are kept
#                                        # (default: ~/.cache/lumi-web)
#
# Runs may overlap, from one checkout or several: apt's configuration, the cache and build-web/ are
# each held by one run at a time (flock), and a run that waits says so, then finds the work done.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)
cache=${LUMI_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumi-web}
prefix=$cache/prefix
mkdir -p "$cache/src" "$prefix"

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# Holds an advisory lock on the file or folder $2 through descriptor $1 until unlock (or the end of
# the run), waiting while another run holds it. Read-only, so a lock file another user made serves.
lock() {
  [ -e "$2" ] || : >> "$2"
  eval "exec $1<\"\$2\""
  flock -n "$1" || { echo "== waiting for another build to finish with $2"; flock "$1"; }
}
unlock() { eval "exec $1<&-"; }

# --- packages and apt's source entries: one run at a time on this machine -------------------------
# apt-get update fails at once when another holds apt's lists, and the entries below are written
# once, so the folder they go in is the lock.
lock 7 /etc/apt/sources.list.d
need=()
for pkg in emscripten dpkg-dev cmake python3; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_if_needed apt-get update
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y "${need[@]}"
fi
# The host build makes the asset pack (and installs what it needs).
bash scripts/install_deps.sh

# Source entries: the machine's own Debian entries, as deb-src. Nothing names an archive here: the
# entries are copied from what apt is configured with.
have_sources() { apt-get indextargets 2>/dev/null | grep -q '^MetaKey: .*/source/Sources'; }
# Puts file $1 in place as $2, readable by everyone (apt run by a user reads it too), in one rename
# so apt never reads half of it (a name starting with a dot is one apt skips).
install_entries() {
  [ -s "$1" ] || return 0
  local part
  part=$(dirname "$2")/.$(basename "$2").part
  sudo_if_needed install -m 0644 "$1" "$part"
  sudo_if_needed mv -f "$part" "$2"
}
if ! have_sources; then
  src_list=/etc/apt/sources.list.d/lumi-web-src.sources
  stanzas=$(mktemp)
  lines=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$src_list" ] || continue
    # Debian's own stanzas (signed by its archive keyring), without the security archive, which
    # does not serve every source the main archive has.
    awk 'BEGIN{RS=""; ORS="\n\n"} /debian-archive-keyring/ && /Types:[^\n]*deb/ && !/security/ {sub(/Types:[^\n]*/, "Types: deb-src"); print}' "$f" >> "$stanzas"
  done
  if [ -f /etc/apt/sources.list ]; then
    { grep -E '^deb [^#]*debian' /etc/apt/sources.list | grep -v security | sed 's/^deb /deb-src /'; } > "$lines" || true
  fi
  install_entries "$stanzas" "$src_list"
  install_entries "$lines" /etc/apt/sources.list.d/lumi-web-src.list
  rm -f "$stanzas" "$lines"
  sudo_if_needed apt-get update
  have_sources || {
    echo "apt has no Debian source index: add deb-src entries for Debian's archive and run again" >&2
    exit 1
  }
fi
unlock 7

# --- the libraries: one run at a time in this cache -----------------------------------------------
# Everything below up to "libraries ready" writes the cache; a second run waits here and then finds
# each library stamped. A library without its stamp is rebuilt from an empty build folder.
lock 8 "$cache/.lock"

# emscripten's cache must be writable: a copy, put in place whole (a copy cut short is never used).
export EM_CACHE=$cache/emcache
export EM_FROZEN_CACHE=
if [ ! -d "$EM_CACHE" ]; then
  rm -rf "$EM_CACHE.part"
  cp -a /usr/share/emscripten/cache "$EM_CACHE.part"
  mv "$EM_CACHE.part" "$EM_CACHE"
fi
export NODE_PATH=/usr/share/nodejs

# Fetches the version of Debian's source package $1 that apt offers (once: the folder is named by
# package and version) and prints "VERSION FOLDER".
fetch() {
  local pkg=$1 dsc ver dir
  # Asked from an empty folder: apt names only the files it does not find where it runs.
  mkdir -p "$cache/apt-query"
  dsc=$(cd "$cache/apt-query" && apt-get source --print-uris --only-source "$pkg" | awk '$2 ~ /\.dsc$/ {print $2}') || true
  ver=${dsc#"${pkg}_"}
  ver=${ver%.dsc}
  if [ -z "$dsc" ] || [ "$ver" = "$dsc" ]; then
    echo "apt offers no source package named $pkg" >&2
    return 1
  fi
  dir=$cache/src/$pkg-$ver
  # Called inside $(...), where set -e does not reach: each step says itself when it fails.
  if [ ! -d "$dir" ]; then
    (cd "$cache/src" && apt-get source --download-only --only-source "$pkg" > /dev/null) &&
      [ -f "$cache/src/$dsc" ] && rm -rf "$dir.part" &&
      dpkg-source -x --no-check "$cache/src/$dsc" "$dir.part" > /dev/null &&
      mv "$dir.part" "$dir" || { echo "could not fetch and unpack $pkg $ver into $cache/src" >&2; return 1; }
  fi
  echo "$ver $dir"
}

# A library is in the prefix when its stamp holds what it was built from: the source's version and
# the build's options (a change to either builds it again).
stamp_matches() { [ "$(cat "$prefix/.$1.done" 2> /dev/null)" = "$2" ]; }
# Written last, after the install succeeded.
stamp() { printf '%s\n' "$2" > "$prefix/.$1.done"; }

# Cross-builds Debian's source package $2 with CMake into the prefix as library $1, with the
# options that follow.
cmake_lib() {
  local name=$1 pkg=$2 got ver dir want log=$cache/build-$1.log
  shift 2
  got=$(fetch "$pkg")
  ver=${got%% *} dir=${got#* }
  want="$pkg $ver $*"
  stamp_matches "$name" "$want" && return 0
  echo "== cross-building $name ($pkg $ver)"
  rm -f "$prefix/.$name.done"
  rm -rf "$cache/build/$name"
  emcmake cmake -S "$dir" -B "$cache/build/$name" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" > "$log" 2>&1 ||
    { tail -n 40 "$log"; return 1; }
  cmake --build "$cache/build/$name" -j "$jobs" >> "$log" 2>&1 || { tail -n 40 "$log"; return 1; }
  cmake --install "$cache/build/$name" >> "$log" 2>&1 || { tail -n 40 "$log"; return 1; }
  stamp "$name" "$want"
}

# zlib: the Debian source lacks the files its CMake build wants for Windows; its few C files are
# compiled directly.
zlib_lib() {
  local got ver dir want c objs=() out=$cache/build/zlib
  got=$(fetch zlib)
  ver=${got%% *} dir=${got#* }
  want="zlib $ver emcc -O2 -DHAVE_UNISTD_H"
  stamp_matches zlib "$want" && return 0
  echo "== cross-building zlib (zlib $ver)"
  rm -f "$prefix/.zlib.done" "$prefix/lib/libz.a"
  rm -rf "$out"
  mkdir -p "$out" "$prefix/lib" "$prefix/include"
  [ -f "$dir/zconf.h" ] || cp "$dir/zconf.h.included" "$dir/zconf.h"
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -c "$dir/$c.c" -o "$out/$c.o"
    objs+=("$out/$c.o")
  done
  emar rcs "$prefix/lib/libz.a" "${objs[@]}"
  cp "$dir/zlib.h" "$dir/zconf.h" "$prefix/include/"
  stamp zlib "$want"
}

zlib_lib
cmake_lib freetype freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
cmake_lib sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
cmake_lib sdl2_image libsdl2-image -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"
cmake_lib sdl2_mixer libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_MINIMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_VORBIS=OFF \
  -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"
cmake_lib sdl2_ttf libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
cmake_lib box2d box2d -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_DOCS=OFF
cmake_lib pugixml pugixml -DPUGIXML_BUILD_TESTS=OFF
echo "libraries ready in $prefix"
unlock 8
# Runs in one checkout share build-web/: the second waits here until the first is done with it.
mkdir -p "$repo/build-web"
lock 9 "$repo/build-web/.build.lock"

# --- the game ------------------------------------------------------------------------------------
# build-web/site/ is what a web server deploys: index.html, lumi.js, lumi.wasm, lumi.data, the web
# app manifest, its icons and the service worker (web/stage.py), and nothing of the build tree.
echo "== building the game for the browser"
emcmake cmake -S "$repo" -B "$repo/build-web" -DCMAKE_BUILD_TYPE=Release -DLUMI_WEB_PREFIX="$prefix" > "$cache/game-configure.log" 2>&1 ||
  { tail -n 40 "$cache/game-configure.log"; exit 1; }
cmake --build "$repo/build-web" -j "$jobs" --target lumi_web_site
echo "build-web/site/ is ready to deploy: bash scripts/serve_web.sh, then open the address it prints"
