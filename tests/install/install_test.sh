#!/usr/bin/env bash
# install_test.sh prefix|package BUILD WORK: the phone command and its kit as a user installs
# them, run from folders of its own. prefix: `cmake --install` under a prefix of its own, and a
# new program made there with `phone new`, built with the installed kit alone, tested on both
# kinds of image and run. package: the Debian packages (CPack: phone-sim and phone-sim-dev) with
# the dependencies they declare, checked by lintian, unpacked into a scratch root (dpkg-deb -x),
# never installed into the system. Environment: CMAKE, CPACK (the tools), PHONE_DEPENDS (the
# packages the binaries need), PHONE_WINDOW (1: the build has the window), LINTIAN and MANDOC
# (the checkers, or empty: not checked).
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
    runtime=("$work"/package/phone-sim_*.deb) dev=("$work"/package/phone-sim-dev_*.deb)
    [ -f "${runtime[0]}" ] && [ -f "${dev[0]}" ] && [ ${#runtime[@]} -eq 1 ] && [ ${#dev[@]} -eq 1 ] ||
      fail "not the two packages: $(ls "$work/package")"
    depends=$(dpkg-deb -f "${runtime[0]}" Depends)
    for need in $PHONE_DEPENDS; do
      [[ ", $depends," =~ ,\ $need[\ ,] ]] || fail "Depends lacks $need: $depends"
    done
    version=$(dpkg-deb -f "${runtime[0]}" Version)
    [[ $(dpkg-deb -f "${dev[0]}" Depends) == *"phone-sim (= $version)"* ]] ||
      fail "phone-sim-dev does not depend on phone-sim $version"
    # Debian's checker: nothing to say (what is by design is overridden with its reason).
    if [ -n "${LINTIAN:-}" ]; then
      report=$("$LINTIAN" --no-cfg --fail-on error,warning "${runtime[0]}" "${dev[0]}" 2>&1 |
               grep -v 'running with root privileges' || true)
      [ -z "$report" ] || fail "lintian: $report"
    fi
    dpkg-deb -x "${runtime[0]}" "$work/root"
    dpkg-deb -x "${dev[0]}" "$work/root"
    prefix=$work/root/usr
    ;;
  *) fail "unknown mode" ;;
esac

phone=$prefix/bin/phone
files=$prefix/lib/phone
kit=$prefix/share/phone/kit
for file in "$phone" "$files/images/kav.so" "$files/images/pemblo.so" \
  "$prefix/share/man/man1/phone.1.gz" "$prefix/share/bash-completion/completions/phone" \
  "$prefix/share/doc/phone-sim/README.md" "$prefix/share/doc/phone-sim/copyright" \
  "$prefix/lib/cmake/Phone/PhoneConfig.cmake" "$prefix/include/phone-kit/phone/app.h" \
  "$prefix/include/phone-kit/ui/widgets.h" "$kit/template/CMakeLists.txt" "$kit/check-image" \
  "$kit/phone-image.ld" "$kit/src/kit/runtime/divide32.cpp"; do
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
# The manual page and the completion are the command's own; mandoc finds nothing to say.
"$phone" --man | cmp -s - <(gzip -dc "$prefix/share/man/man1/phone.1.gz") || fail "the manual page is stale"
if [ -n "${MANDOC:-}" ]; then
  lint=$("$MANDOC" -Tlint "$prefix/share/man/man1/phone.1.gz" 2>&1) && [ -z "$lint" ] || fail "mandoc: $lint"
fi
bash -c "source '$prefix/share/bash-completion/completions/phone' && complete -p phone" \
  >/dev/null || fail "the bash completion does not load"

# The bash completion: the first word is a program by name (the command's own, one on PHONE_PATH,
# one in build/), test, new, or an image file.
cd "$work/elsewhere"
mkdir -p path build
cp "$files/images/kav.so" path/onpath.so
cp "$files/images/kav.so" build/built.so
cp "$files/images/kav.so" x.so
touch x.elf notes.txt
completed=$(PHONE_PATH=$PWD/path bash -c "source '$prefix/share/bash-completion/completions/phone'
  COMP_WORDS=(phone ''); COMP_CWORD=1; _phone; echo \"\${COMPREPLY[*]}\"")
for word in kav pemblo test new onpath built x.so x.elf; do
  [[ " $completed " == *" $word "* ]] || fail "the completion after phone lacks $word: $completed"
done
[[ " $completed " != *" notes.txt "* ]] || fail "the completion offers notes.txt"

[ "$mode" = prefix ] || { echo "install_test ($mode): ok"; exit 0; }

# A new program from the installed kit alone: the five commands from an empty folder, with
# nothing of the build on PATH.
mkdir "$work/new"
cd "$work/new"
export PATH="$prefix/bin:$(dirname "$CMAKE"):/usr/bin:/bin" CMAKE_BUILD_PARALLEL_LEVEL=2
phone new hello >new.log || fail "phone new failed: $(cat new.log)"
grep -q '^phone new: made hello/' new.log || fail "phone new does not say what it made: $(cat new.log)"
for file in CMakeLists.txt README.md src/main.cpp tests/count.txt; do
  grep -qxF "  hello/$file" new.log || fail "phone new does not list hello/$file: $(cat new.log)"
done
cmake -S hello -B hello/build >build.log 2>&1 || fail "cmake -S hello failed: $(cat build.log)"
cmake --build hello/build >>build.log 2>&1 || fail "cmake --build failed: $(cat build.log)"
ctest --test-dir hello/build >ctest.log 2>&1 || fail "the template's tests failed: $(cat ctest.log)"
kinds=1
if command -v arm-none-eabi-g++ >/dev/null; then
  kinds=2
  [ -f hello/build/hello.elf ] || fail "no phone image hello.elf"
  grep -q 'hello.phone.count .*Passed' ctest.log || fail "the tests did not run on the phone image"
fi
grep -q "100% tests passed, 0 tests failed out of $((2 * kinds))" ctest.log ||
  fail "not every script ran on each kind: $(cat ctest.log)"
phone hello/build/hello.so --headless --keys "UP UP" --screenshot so.png 2>/dev/null ||
  fail "phone hello/build/hello.so failed"
if [ $kinds = 2 ]; then
  phone hello/build/hello.elf --headless --keys "UP UP" --screenshot elf.png 2>/dev/null &&
    cmp -s so.png elf.png || fail "hello.elf does not show what hello.so shows"
fi
# By name, from beside the project and from inside it.
phone hello --headless --keys "UP UP" --screenshot by-name.png 2>/dev/null &&
  cmp -s so.png by-name.png || fail "phone hello does not find hello/build/hello.so"
(cd hello && phone hello --headless --keys "UP UP" --screenshot ../inside.png 2>/dev/null) &&
  cmp -s so.png inside.png || fail "phone hello does not find build/hello.so"
# PHONE_PATH comes first: a program of that name there is the one run.
mkdir "$work/path-first"
cp "$files/images/kav.so" "$work/path-first/hello.so"
PHONE_PATH=$work/path-first phone hello --headless --keys RIGHT --screenshot path.png 2>/dev/null &&
  cmp -s path.png "$work/reference.png" || fail "phone hello does not take PHONE_PATH's first"
# The template's tests can fail: a script that expects another count.
sed -i 's/^UP UP UP DOWN$/UP UP DOWN/' hello/tests/count.txt
if ctest --test-dir hello/build -R count >/dev/null 2>&1; then fail "a wrong count passed"; fi
# What phone new refuses: a folder that exists (left as it was), a name that is not a plain one.
status=0; phone new hello 2>err.log || status=$?
[ $status = 1 ] && grep -q 'already exists' err.log && [ -f hello/build/hello.so ] ||
  fail "phone new over an existing folder: status $status, $(cat err.log)"
for name in ../up a/b .hidden -x "with space" toolongname1234; do
  status=0; phone new "$name" 2>err.log || status=$?
  [ $status = 2 ] || fail "phone new '$name': status $status, $(cat err.log)"
done
# Nothing made by the refusals, nothing left half made.
[ "$(find . -mindepth 1 -maxdepth 1 -type d)" = ./hello ] ||
  fail "phone new left folders: $(find . -mindepth 1 -maxdepth 1 -type d)"
echo "install_test ($mode): ok"
