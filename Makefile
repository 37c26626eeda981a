# SPDX-License-Identifier: GPL-3.0-or-later
# Quick start: `make run` starts the timer, `make test` runs every test. Both first install
# whatever of theirs is missing (tools/setup.sh: the timer's packages for the one, the tests'
# too for the other) and build into build/.
# The builds are the presets of CMakePresets.json, each in its folder under build/.
JOBS ?= $(shell nproc)
RUN_DIR := build/run
# How long `make fuzz` runs each fuzz target; `make test` runs each for a few seconds.
FUZZ_SECONDS ?= 5
# Where ctest writes what each test did; `make test` counts every test from these.
RESULTS := test-results.xml
# 12, 13 or "12 13" adds the test of the Quick start on a fresh root of that Debian release
# (as root; takes many minutes); OFF leaves it out.
FRESH_DEBIAN ?= OFF

.PHONY: run test fuzz tsan setup setup-run app deb clean format

# What building and running the timer need.
setup-run:
	@tools/setup.sh run

# That and everything the tests, the fuzz targets and the package build use.
setup:
	@tools/setup.sh test

app: setup-run
	cmake --preset app
	cmake --build --preset app -j $(JOBS)

# The timer runs in a working folder of its own, with the wave files beside it.
run: app
	mkdir -p $(RUN_DIR)
	cp -n assets/DING.WAV assets/chime.WAV $(RUN_DIR)/ 2>/dev/null || true
	cd $(RUN_DIR) && ../app/zorabo

# Every test, then the fuzz run, then one line counting the tests of both.
test: setup
	cmake --preset test -DZORABO_FRESH_DEBIAN_TEST="$(FRESH_DEBIAN)"
	cmake --build --preset test -j $(JOBS)
	rm -f build/test/$(RESULTS) build/fuzz/$(RESULTS)
	status=0; \
	ctest --preset test -j $(JOBS) --output-junit $(RESULTS) || status=1; \
	$(MAKE) --no-print-directory fuzz || status=1; \
	tools/test-summary.sh build/test/$(RESULTS) build/fuzz/$(RESULTS) && exit $$status

# The fuzz targets, built with Clang; a longer run: make fuzz FUZZ_SECONDS=600
fuzz: setup
	cmake --preset fuzz -DZORABO_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz -j $(JOBS) --output-junit $(RESULTS)

# The tests of the program's threads (the sound thread, the notification, the ends) under
# ThreadSanitizer, in a build of their own; not part of `make test`.
tsan: setup
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

# The Debian source and binary packages, built by dpkg-buildpackage in a copy of the tree
# (build/deb/*.dsc, *.deb), after installing the Build-Depends and nothing more.
deb:
	@tools/setup.sh package
	tools/build-deb.sh build/deb

format:
	find src tools tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
