#!/usr/bin/env bash
# install_test.sh prefix|package BUILD WORK: the phone command as a user installs it, run from
# folders of its own. prefix: `cmake --install` under a prefix of its own. package: the Debian
# package (CPack) with the dependencies it declares, unpacked into a scratch root (dpkg-deb -x),
# never installed into the system. Environment: CMAKE, CPACK (the tools), PHONE_DEPENDS (the
# packages the binaries need), PHONE_WINDOW (1: the build has the window).
set -euo pipefail
mode=$1 build=$2 work=$3
fail() { echo "install_test ($mode): $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/elsewhere"
case $mode in
  prefix)
    prefix=$work/prefix
    "$CMAKE" --install "$build" --prefix "$prefix" >/dev/null
    ;;
  package)
    "$CPACK" --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
    debs=("$work"/package/*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no package made"
    depends=$(dpkg-deb -f "${debs[0]}" Depends)
    for need in $PHONE_DEPENDS; do
      [[ ", $depends," =~ ,\ $need[\ ,] ]] || fail "Depends lacks $need: $depends"
    done
    dpkg-deb -x "${debs[0]}" "$work/root"
    prefix=$work/root/usr
    ;;
  *) fail "unknown mode" ;;
esac

phone=$prefix/bin/phone
files=$prefix/lib/phone
for file in "$phone" "$files/images/kav.so" "$files/images/pemblo.so" \
  "$prefix/share/man/man1/phone.1" "$prefix/share/bash-completion/completions/phone"; do
  [ -s "$file" ] || fail "missing $file"
done
# Nothing is taken from the build folder.
for binary in "$phone" "$files"/*.so "$files"/images/*.so; do
  if readelf -d "$binary" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
    fail "$binary looks for libraries in the build folder"
  fi
done

# From a folder of the user's, by path, through PATH and through a link.
cd "$work/elsewhere"
"$build/phone" kav --headless --keys RIGHT --screenshot "$work/reference.png" 2>/dev/null
"$phone" kav --headless --keys RIGHT --screenshot x.png 2>/dev/null || fail "phone kav failed"
cmp -s x.png "$work/reference.png" || fail "phone kav shows another screen than the build's"
PATH="$prefix/bin:$PATH" phone pemblo --headless --dir list --keys "DOWN" --screenshot y.png \
  2>/dev/null || fail "phone pemblo through PATH failed"
[ -s list/BlackList.txt ] && [ -s y.png ] || fail "phone pemblo wrote no list file or screenshot"
ln -s "$phone" linked-phone
./linked-phone kav --headless --keys RIGHT --screenshot z.png 2>/dev/null &&
  cmp -s z.png "$work/reference.png" || fail "phone through a link failed"
# The phone images, when the build made them, run on the emulated CPU as the host image does.
if [ -f "$build/images/kav.elf" ]; then
  "$phone" "$files/images/kav.elf" --headless --keys RIGHT --screenshot elf.png 2>/dev/null &&
    cmp -s elf.png "$work/reference.png" || fail "the installed kav.elf failed"
fi
# The window module is found from the installed command (SDL's hidden driver, no display).
if [ "${PHONE_WINDOW:-0}" = 1 ]; then
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 30 \
    "$phone" kav --keys "MENU UP SELECT LEFT SELECT" 2>/dev/null || fail "the window failed"
fi
# The manual page and the completion are the command's own.
"$phone" --man | cmp -s - "$prefix/share/man/man1/phone.1" || fail "the manual page is stale"
bash -c "source '$prefix/share/bash-completion/completions/phone' && complete -p phone" \
  >/dev/null || fail "the bash completion does not load"
echo "install_test ($mode): ok"
