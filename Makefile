# Quick start: `make run` starts the timer, `make test` runs every test. Both first install
# whatever is missing (tools/setup.sh) and build into build/.
JOBS ?= $(shell nproc)
APP_BUILD := build/app
TEST_BUILD := build/test
RUN_DIR := build/run
FUZZ_BUILD := build/fuzz
# How long `make fuzz` runs each fuzz target; `make test` runs each for a few seconds.
FUZZ_SECONDS ?= 5

.PHONY: run test fuzz setup app deb clean format

setup:
	@tools/setup.sh

app: setup
	cmake -S . -B $(APP_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(APP_BUILD) -j $(JOBS)

# The timer runs in a working folder of its own, with the wave files beside it.
run: app
	mkdir -p $(RUN_DIR)
	cp -n assets/DING.WAV assets/chime.WAV $(RUN_DIR)/ 2>/dev/null || true
	cd $(RUN_DIR) && ../app/zorabo

test: setup
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZORABO_SANITIZE=ON -DZORABO_WERROR=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	ctest --test-dir $(TEST_BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz

# The fuzz targets, built with Clang; a longer run: make fuzz FUZZ_SECONDS=600
fuzz: setup
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
		-DZORABO_SANITIZE=ON -DZORABO_WERROR=ON -DZORABO_QT=OFF -DBUILD_TESTING=OFF \
		-DZORABO_FUZZ=ON -DZORABO_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	ctest --test-dir $(FUZZ_BUILD) -L fuzz --output-on-failure -j $(JOBS)

# The Debian package, built by dpkg-buildpackage in a copy of the tree: build/deb/*.deb
deb: setup
	tools/build-deb.sh build/deb

format:
	find src tools tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
