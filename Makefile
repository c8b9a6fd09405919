# The engine build as engine-testing frameworks expect it, over CMake:
#
#   make                        Release engine, left here as ./ostrel (a
#                               fixed-address program: the faster form),
#                               trained on its own games during the build
#                               where the compiler can (cmake/pgo.cmake)
#   make EXE=name CXX=compiler  another program name, another compiler
#   make ARCH=x86-64-v3         a newer processor (also x86-64-v2, native); the
#                               default is the baseline of the compiler's
#                               target: x86-64 on x86-64, armv8-a on 64-bit
#                               ARM, the compiler's own (ARMv7 with hardware
#                               floating point on Debian's armhf) on 32-bit
#                               ARM, so the program runs on every such machine
#   make profile-build          the same, but insists on the training (g++ 12
#                               or clang with its profile runtime): positions
#                               the bench does not use; fails unless its bench
#                               equals that of a build without the training
#   make install                cmake --install of the "make" build into
#                               $(PREFIX) (default /usr/local), under $(DESTDIR)
#   make clean                  removes the builds and ./$(EXE)
#
# Each compiler and ARCH gets its own build folder under build-make/, so
# switching between them never mixes objects. JOBS sets the build's
# parallelism.

EXE ?= ostrel
TARGET := $(shell $(CXX) -dumpmachine 2>/dev/null)
ARCH ?= $(if $(filter x86_64-%,$(TARGET)),x86-64,$(if $(filter aarch64-%,$(TARGET)),armv8-a))
PREFIX ?= /usr/local
DESTDIR ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
CMAKE ?= cmake

CONFIG := $(subst /,_,$(notdir $(CXX)))-$(if $(ARCH),$(ARCH),default)
BUILD := build-make/$(CONFIG)
PGO_BUILD := build-make/$(CONFIG)-pgo
PLAIN_BUILD := build-make/$(CONFIG)-plain

CMAKE_CONFIGURE = $(CMAKE) -S . -B $(1) -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF \
	-DCMAKE_CXX_COMPILER="$(CXX)" -DOSTREL_ARCH="$(ARCH)" -DOSTREL_PIE=OFF -DOSTREL_PGO=$(2) -DCMAKE_INSTALL_PREFIX="$(PREFIX)"
# The build's own make gets JOBS, not this make's -j and jobserver.
CMAKE_BUILD = MAKEFLAGS= $(CMAKE) --build $(1) --target ostrel -j $(JOBS)
# The bench text but for the speed, the one field that may differ.
FINGERPRINT = ./$(1) bench | sed -E 's/ [0-9]+ nps$$//'

.PHONY: all build profile-build install clean

all: build

build:
	$(call CMAKE_CONFIGURE,$(BUILD),AUTO)
	$(call CMAKE_BUILD,$(BUILD))
	cp $(BUILD)/ostrel "$(EXE)"

# The trained build (CMake trains it itself, and fails here when it cannot),
# then the bench of the result against that of a build without training.
profile-build:
	rm -rf $(PGO_BUILD)
	$(call CMAKE_CONFIGURE,$(PGO_BUILD),ON)
	$(call CMAKE_BUILD,$(PGO_BUILD))
	$(call CMAKE_CONFIGURE,$(PLAIN_BUILD),OFF)
	$(call CMAKE_BUILD,$(PLAIN_BUILD))
	$(call FINGERPRINT,$(PLAIN_BUILD)/ostrel) > $(PGO_BUILD)/bench-plain.txt
	$(call FINGERPRINT,$(PGO_BUILD)/ostrel) > $(PGO_BUILD)/bench-pgo.txt
	@if cmp -s $(PGO_BUILD)/bench-plain.txt $(PGO_BUILD)/bench-pgo.txt; then \
	  echo "profile-build: bench unchanged, $$(tail -1 $(PGO_BUILD)/bench-pgo.txt)"; \
	else \
	  echo "profile-build: the optimised bench differs from the plain build's:"; \
	  diff $(PGO_BUILD)/bench-plain.txt $(PGO_BUILD)/bench-pgo.txt | head -20; \
	  exit 1; \
	fi
	cp $(PGO_BUILD)/ostrel "$(EXE)"

# The whole build, not the program alone: the man page is made there too.
install: build
	MAKEFLAGS= $(CMAKE) --build $(BUILD) -j $(JOBS)
	DESTDIR="$(DESTDIR)" $(CMAKE) --install $(BUILD) --prefix "$(PREFIX)"

clean:
	rm -rf build-make
	rm -f "$(EXE)"
