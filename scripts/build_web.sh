#!/usr/bin/env bash
# Builds the game for the browser: WebAssembly from Debian's own toolchain (emscripten) and Debian's
# own source packages of the libraries the game uses, cross-built once into a cache folder that
# later runs reuse. Leaves build-web/ holding index.html, lumi.js, lumi.wasm and lumi.data.
#
#   bash scripts/build_web.sh            # everything, from a clean clone
#   LUMI_WEB_CACHE=DIR bash scripts/...  # where the cross-built libraries are kept
#                                        # (default: ~/.cache/lumi-web)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)
cache=${LUMI_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumi-web}
prefix=$cache/prefix
mkdir -p "$cache/src" "$prefix"

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# --- the toolchain and the tools that fetch sources ------------------------------------------------
need=()
for pkg in emscripten dpkg-dev cmake python3; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_if_needed apt-get update
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
fi
# The host build makes the asset pack (and installs what it needs).
bash scripts/install_deps.sh

# --- source entries: the machine's own Debian entries, as deb-src -------------------------------
# Nothing names an archive here: the entries are copied from what apt is configured with.
src_list=/etc/apt/sources.list.d/lumi-web-src.sources
if ! apt-get indextargets 2>/dev/null | grep -q '^MetaKey: .*/source/Sources'; then
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$src_list" ] || continue
    # Debian's own stanzas (signed by its archive keyring), without the security archive, which
    # does not serve every source the main archive has.
    awk 'BEGIN{RS=""; ORS="\n\n"} /debian-archive-keyring/ && /Types:[^\n]*deb/ && !/security/ {sub(/Types:[^\n]*/, "Types: deb-src"); print}' "$f" >> "$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb [^#]*debian' /etc/apt/sources.list | grep -v security | sed 's/^deb /deb-src /' > /tmp/lumi-web-src.list || true
    if [ -s /tmp/lumi-web-src.list ]; then
      sudo_if_needed cp /tmp/lumi-web-src.list /etc/apt/sources.list.d/lumi-web-src.list
    fi
  fi
  if [ -s "$tmp" ]; then sudo_if_needed cp "$tmp" "$src_list"; fi
  rm -f "$tmp"
  sudo_if_needed apt-get update
fi

# --- emscripten's cache must be writable -----------------------------------------------------------
export EM_CACHE=$cache/emcache
export EM_FROZEN_CACHE=
if [ ! -d "$EM_CACHE/sysroot" ]; then
  mkdir -p "$EM_CACHE"
  cp -a /usr/share/emscripten/cache/. "$EM_CACHE/"
fi
export NODE_PATH=/usr/share/nodejs

# Fetches Debian's source package $1 into the cache once; prints its folder.
fetch() {
  local pkg=$1 dir
  dir=$(find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -n 1)
  if [ -z "$dir" ]; then
    (cd "$cache/src" && apt-get source --download-only "$pkg" >/dev/null && dpkg-source -x --no-check "$pkg"_*.dsc >/dev/null)
    dir=$(find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -n 1)
  fi
  echo "$dir"
}

# Builds one CMake library into the prefix once (a stamp says it is there).
cmake_lib() {
  local name=$1 dir=$2; shift 2
  [ -f "$prefix/.$name.done" ] && return 0
  echo "== cross-building $name"
  rm -rf "$cache/build/$name"
  emcmake cmake -S "$dir" -B "$cache/build/$name" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" > "$cache/build-$name.log" 2>&1 ||
    { tail -n 40 "$cache/build-$name.log"; return 1; }
  cmake --build "$cache/build/$name" -j "$jobs" >> "$cache/build-$name.log" 2>&1 || { tail -n 40 "$cache/build-$name.log"; return 1; }
  cmake --install "$cache/build/$name" >> "$cache/build-$name.log" 2>&1
  touch "$prefix/.$name.done"
}

# zlib: the Debian source lacks the files its CMake build wants for Windows; its few C files are
# compiled directly.
if [ ! -f "$prefix/.zlib.done" ]; then
  echo "== cross-building zlib"
  zdir=$(fetch zlib zlib)
  mkdir -p "$cache/build/zlib" "$prefix/lib" "$prefix/include"
  [ -f "$zdir/zconf.h" ] || cp "$zdir/zconf.h.included" "$zdir/zconf.h"
  objs=()
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -c "$zdir/$c.c" -o "$cache/build/zlib/$c.o"
    objs+=("$cache/build/zlib/$c.o")
  done
  emar rcs "$prefix/lib/libz.a" "${objs[@]}"
  cp "$zdir/zlib.h" "$zdir/zconf.h" "$prefix/include/"
  touch "$prefix/.zlib.done"
fi
cmake_lib freetype "$(fetch freetype freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
cmake_lib sdl2 "$(fetch libsdl2 libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
  -DSDL_THREADS=OFF
cmake_lib sdl2_image "$(fetch libsdl2-image libsdl2-image)" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"
cmake_lib sdl2_mixer "$(fetch libsdl2-mixer libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_MINIMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_VORBIS=OFF \
  -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"
cmake_lib sdl2_ttf "$(fetch libsdl2-ttf libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2" -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
  -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
cmake_lib box2d "$(fetch box2d box2d)" -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_DOCS=OFF
cmake_lib pugixml "$(fetch pugixml pugixml)" -DPUGIXML_BUILD_TESTS=OFF
echo "libraries ready in $prefix"

# --- the game ------------------------------------------------------------------------------------
# build-web/site/ is what a web server deploys: index.html, lumi.js, lumi.wasm, lumi.data, the web
# app manifest, its icons and the service worker (web/stage.py), and nothing of the build tree.
echo "== building the game for the browser"
emcmake cmake -S "$repo" -B "$repo/build-web" -DCMAKE_BUILD_TYPE=Release -DLUMI_WEB_PREFIX="$prefix" > "$cache/game-configure.log" 2>&1 ||
  { tail -n 40 "$cache/game-configure.log"; exit 1; }
cmake --build "$repo/build-web" -j "$jobs" --target lumi_web_site
echo "build-web/site/ is ready to deploy: bash scripts/serve_web.sh, then open the address it prints"
