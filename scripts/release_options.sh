# The options of the Release build (-O3, warnings as errors): scripts/test.sh tests the build
# made with them, scripts/run.sh installs one, scripts/test_windows.sh builds the Windows
# module with them. One list, so that what is installed is built as what was tested.
release_options=(-DCMAKE_BUILD_TYPE=Release -DNIMBREL_WERROR=ON)
