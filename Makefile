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

# pelto_VERSION-BUILD_ARCH.deb in build/package
package: bootstrap
	cmake --preset package -DPELTO_BUILD_NUMBER=$(BUILD_NUMBER)
	cmake --build --preset package -j $(JOBS)
	cd build/package && cpack

bench: build
	scripts/run-benchmarks

format:
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
