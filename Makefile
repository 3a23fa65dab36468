# make        build the Linux programs
# make test   set up, build, run every test
# make check  build, then run the Linux unit and end-to-end tests only (the quick loop)
# make unit   build, then run the unit tests alone (seconds)
# make demo   set up, build the two programs, run them on a copy of examples/
# make fuzz   run the fuzz targets of the sanitizer build side by side for FUZZ_SECONDS (FUZZ_JOBS each)
# make windows  cross-build addTovarineLite.exe and delTovarineLite.exe into build-windows/
# make pictures  make README's pictures anew from the built programs (docs/pictures/)
# make bench  time the tools on generated pages against their yardsticks (not a test)
# make dist   the packages for users in dist/: the zip for Windows and the Debian package
BUILD ?= build
SANITIZE_BUILD ?= build-asan
FUZZ_SECONDS ?= 600
JOBS ?= $(shell nproc)
WINBUILD ?= build-windows

.PHONY: all configure build test check unit pictures demo install setup sanitize-build test-sanitized fuzz windows bench dist

# The builds' own make runs (CMake's) inherit this: no "Entering directory" lines.
MAKEFLAGS += --no-print-directory

all: build

setup:
	@scripts/setup.sh build window

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build windows dist
	@scripts/setup.sh browser
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@scripts/wine-session.sh $(WINBUILD) ctest --test-dir $(WINBUILD) --output-on-failure
	@$(MAKE) --no-print-directory test-sanitized

# What an edit needs before it is committed: the Linux build's own tests, without the
# packages (make dist), the Windows programs under Wine or the sanitizer build.
check: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -E '^dist_packages$$'

# The unit tests (GoogleTest) alone, without the runs of the built programs.
unit: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L '^unit$$'

pictures: build
	@scripts/pictures.sh $(BUILD) docs/pictures

# The same suite again under the address and undefined-behaviour sanitizers (clang);
# the first report ends the program and fails its test.
sanitize-build: setup
	@scripts/setup.sh fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTOVARINE_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)

test-sanitized: sanitize-build
	@cd $(SANITIZE_BUILD) && ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan_suppressions.txt:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

fuzz: sanitize-build
	@scripts/fuzz.sh $(SANITIZE_BUILD) $(FUZZ_SECONDS)

# Each case beside its yardstick, then each pass over a page alone (in memory when
# /dev/shm is there, so that the disk stays out of it).
bench: build windows
	@scripts/setup.sh bench
	@scripts/bench.sh $(BUILD) $(WINBUILD)
	@TMPDIR=$$( [ -w /dev/shm ] && echo /dev/shm || echo $${TMPDIR:-/tmp} ) $(BUILD)/tests/scan_bench

# The demo runs the two programs only: the tests and benchmarks are not built for it.
demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target addTovarineLite delTovarineLite
	@scripts/demo.sh $(BUILD)

install: build
	@cmake --install $(BUILD)

# CPack makes each package from its build: the zip from the cross build, the .deb from
# the Linux one (dpkg-shlibdeps names the libraries the programs need).
dist: build windows
	@scripts/setup.sh dist
	@cd $(WINBUILD) && cpack -G ZIP >/dev/null
	@cd $(BUILD) && cpack -G DEB >/dev/null
	@echo "Packages in dist/:" && ls -l dist/

# picture_tool runs on the build machine; the cross build calls it for logos and icons.
windows:
	@scripts/setup.sh build windows
	@cmake -S packaging/host -B $(WINBUILD)/host >/dev/null
	@cmake --build $(WINBUILD)/host
	@cmake -S . -B $(WINBUILD) -DCMAKE_TOOLCHAIN_FILE=packaging/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DTOVARINE_PICTURE_TOOL=$(abspath $(WINBUILD))/host/picture_tool \
	  -DTOVARINE_LINUX_BUILD=$(abspath $(BUILD)) >/dev/null
	@cmake --build $(WINBUILD) -j $(JOBS)
