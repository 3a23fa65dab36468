# make        build the Linux programs
# make test   set up, build, run every test
# make demo   set up, build, run the tools on a copy of examples/
# make windows  cross-build addTovarineLite.exe and delTovarineLite.exe into build-windows/
BUILD ?= build
JOBS ?= $(shell nproc)
WINBUILD ?= build-windows

.PHONY: all build test demo install setup windows

all: build

setup:
	@scripts/setup.sh build window

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build windows
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@scripts/wine-session.sh $(WINBUILD) ctest --test-dir $(WINBUILD) --output-on-failure

demo: build
	@scripts/demo.sh $(BUILD)

install: build
	@cmake --install $(BUILD)

# picture_tool runs on the build machine; the cross build calls it for logos and icons.
windows:
	@scripts/setup.sh build windows
	@cmake -S packaging/host -B $(WINBUILD)/host >/dev/null
	@cmake --build $(WINBUILD)/host
	@cmake -S . -B $(WINBUILD) -DCMAKE_TOOLCHAIN_FILE=packaging/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DTOVARINE_PICTURE_TOOL=$(abspath $(WINBUILD))/host/picture_tool \
	  -DTOVARINE_LINUX_BUILD=$(abspath $(BUILD)) >/dev/null
	@cmake --build $(WINBUILD) -j $(JOBS)
