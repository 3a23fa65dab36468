# make        build the Linux programs
# make test   set up, build, run every test
# make demo   set up, build, run the tools on a copy of examples/
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build test demo install setup

all: build

setup:
	@scripts/setup.sh build window

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	@scripts/demo.sh $(BUILD)

install: build
	@cmake --install $(BUILD)
