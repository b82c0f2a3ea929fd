# The two commands of the README, plus the benchmarks.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench package package-test long-run windows-test clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

# Starts the configurator; without a display it runs under xvfb-run when
# available, else on the offscreen platform.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  ./$(BUILD)/nolt; \
	elif command -v xvfb-run >/dev/null 2>&1; then \
	  echo "No display found: starting under xvfb-run"; \
	  xvfb-run -a -s "-screen 0 1280x900x24" ./$(BUILD)/nolt; \
	else \
	  echo "No display found: starting on the offscreen platform"; \
	  QT_QPA_PLATFORM=offscreen ./$(BUILD)/nolt; \
	fi

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

# The Debian package (build/nolt_<version>_<arch>.deb), from the same build.
package: build
	rm -f $(BUILD)/nolt_*.deb
	cd $(BUILD) && cpack -G DEB

# Unpacks the package into a temporary folder and runs it from there, validates
# its desktop entry and metainfo, and runs lintian on it; installs nothing.
package-test: package
	tests/packaging/check_package.sh $(BUILD)/nolt_*.deb tests/fixtures/scenarios

# The long run of edits against the simulated keyboard (OPS edits, default 200000).
long-run: build
	NOLT_LONG_RUN_OPS=$(or $(OPS),200000) ./$(BUILD)/test_core_keyboard_load --gtest_filter='LongRun.*'

# The Windows layers alone: cross-compiled with MinGW-w64, run under Wine.
windows-test: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target nolt_windows_prefix
	cd $(BUILD) && ctest --output-on-failure --timeout 300 -R '^windows_under_wine$$'

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; QT_QPA_PLATFORM=offscreen $$b; done

clean:
	rm -rf $(BUILD)
