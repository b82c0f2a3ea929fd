# The two commands of the README, plus the benchmarks.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test screenshots sanitize-test bench package package-test long-run fuzz windows-test qmk-names clean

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

# Pictures of every screen in Chinese and in English for a person to look at,
# written to SCREENSHOTS while the check that every text fits runs (on Qt's
# offscreen platform, as every GUI test, drawn with the system's own fonts).
SCREENSHOTS ?= $(BUILD)/screenshots
screenshots: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target test_gui_fit
	rm -rf $(SCREENSHOTS) && mkdir -p $(SCREENSHOTS)
	NOLT_SCREENSHOT_DIR=$(abspath $(SCREENSHOTS)) NOLT_SIMULATOR= ./$(BUILD)/test_gui_fit
	@echo "Pictures in $(SCREENSHOTS)"

# The whole suite in a second build with AddressSanitizer and
# UndefinedBehaviorSanitizer, stopping at the first report. The build is a
# unity build (the GUI with precompiled headers instead) without benchmarks,
# without the Windows layers (MinGW builds them unsanitized anyway) and with
# line tables only, which keeps its cold compile within a CI run. Qt keeps
# some memory until exit, so leak reports are off.
SANITIZE_BUILD ?= build-asan
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
sanitize-test: deps
	@test -f $(SANITIZE_BUILD)/CMakeCache.txt || cmake -S . -B $(SANITIZE_BUILD) \
	  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DNOLT_SANITIZE=ON \
	  -DNOLT_BENCH=OFF -DNOLT_WINDOWS_TESTS=OFF -DCMAKE_UNITY_BUILD=ON -DNOLT_PCH=ON \
	  $(CMAKE_FLAGS)
	$(SANITIZE_ENV) cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

# The Debian package (build/nolt_<version>_<arch>.deb), from the same build.
package: build
	rm -f $(BUILD)/nolt_*.deb
	cd $(BUILD) && cpack -G DEB

# Unpacks the package into a temporary folder and runs it from there, validates
# its desktop entry and metainfo, and runs lintian on it; installs nothing.
package-test: package
	tests/packaging/check_package.sh $(BUILD)/nolt_*.deb tests/fixtures/scenarios

# Writes src/core/keycodes/qmk_names_table.inc, the QMK names the program reads
# as its own keycodes, from QMK's keycode table (QMK_KEYCODES).
QMK_KEYCODES ?= ../shared/corpus/qmk/keycodes.json
qmk-names: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target gen_qmk_names
	./$(BUILD)/gen_qmk_names $(QMK_KEYCODES) src/core/keycodes/qmk_names_table.inc

# The long run of edits against the simulated keyboard (OPS edits, default 200000).
long-run: build
	NOLT_LONG_RUN_OPS=$(or $(OPS),200000) ./$(BUILD)/test_core_keyboard_load --gtest_filter='LongRun*'

# The fuzz targets built with clang in build-fuzz, each run for FUZZ_SECONDS
# (default 60); FUZZ_TARGETS="kle scenario" picks some (see README, Fuzzing).
fuzz: deps
	@scripts/fuzz.sh

# The Windows layers alone: cross-compiled with MinGW-w64, run under Wine.
windows-test: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target nolt_windows_prefix
	cd $(BUILD) && ctest --output-on-failure --timeout 300 -R '^windows_under_wine$$'

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; QT_QPA_PLATFORM=offscreen $$b; done

clean:
	rm -rf $(BUILD)
