# The commands: `make run` starts qom.exe under Wine; `make test` builds
# everything and runs every test; `make dist` builds the release files
# (build/dist/qom.exe and build/dist/qom-1.0.01.zip). All install what is
# missing first.
.PHONY: run test dist build clean

run:
	@bash scripts/run.sh

test:
	@bash scripts/test.sh

dist:
	@bash scripts/build.sh dist

build:
	@bash scripts/build.sh

clean:
	rm -rf build
