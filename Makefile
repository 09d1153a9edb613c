# The two set-up commands: `make run` builds and starts Pelto, `make test` builds
# and runs every test. Both install what they need first.
.PHONY: run test build bench format bootstrap package

JOBS ?= 2
# The packaging step numbers the build: the commit count unless BUILD_NUMBER is given.
BUILD_NUMBER ?= $(shell git rev-list --count HEAD 2>/dev/null || echo 0)

bootstrap:
	scripts/bootstrap

build: bootstrap
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	build/default/cli/pelto

test: bootstrap
	scripts/check-format
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	cmake --build --preset default --target all_qmllint
	ctest --preset default
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

# pelto_VERSION-BUILD_ARCH.deb in build/package. A release names the key that signs its updates
# (PELTO_UPDATE_PUBLIC_KEYS, base64, ";" between keys), or says PELTO_UPDATES=off to ship
# without updates.
PELTO_UPDATE_PUBLIC_KEYS ?=
PELTO_UPDATES ?= on
package: bootstrap
	@if [ -z "$(PELTO_UPDATE_PUBLIC_KEYS)" ] && [ "$(PELTO_UPDATES)" != off ]; then \
	  echo "make package: no update signing key: give PELTO_UPDATE_PUBLIC_KEYS=KEY, or PELTO_UPDATES=off for a package that never looks for updates" >&2; \
	  exit 2; \
	fi
	cmake --preset package -DPELTO_BUILD_NUMBER=$(BUILD_NUMBER) \
	  -DPELTO_UPDATE_PUBLIC_KEYS="$(if $(filter off,$(PELTO_UPDATES)),,$(PELTO_UPDATE_PUBLIC_KEYS))"
	cmake --build --preset package -j $(JOBS)
	cd build/package && cpack

bench: build
	scripts/run-benchmarks

format:
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
