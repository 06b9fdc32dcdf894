# A convenience over tools/setup.sh, which the README's two commands call directly (a bare
# Debian machine has no make):
#   make demo   = bash tools/setup.sh demo
#   make test   = bash tools/setup.sh test
.PHONY: demo test deps build bench snapshots clean

BUILD ?= build/release
TESTBUILD ?= build/asan
export BUILD TESTBUILD

deps:
	bash tools/setup.sh deps

build: deps
	bash tools/setup.sh build $(BUILD)

demo:
	bash tools/setup.sh demo

snapshots:
	bash tools/setup.sh snapshots snapshots

test:
	bash tools/setup.sh test

bench:
	bash tools/setup.sh bench

clean:
	rm -rf build
