# tests/support/handed_display.sh — sourced by the shell tests that open windows: DISPLAY
# names the virtual display that ctest handed the test from scripts/test's resource file
# (CTEST_RESOURCE_GROUP_<n>_X_DISPLAYS = "id:display_<N>,slots:1" for ":N"), as
# support/HandedResources.cpp does for the test programs. Run by hand, DISPLAY stays as it is.
for ((group = 0; group < ${CTEST_RESOURCE_GROUP_COUNT:-0}; ++group)); do
  share_name="CTEST_RESOURCE_GROUP_${group}_X_DISPLAYS"
  share="${!share_name:-}"
  # A resource id holds no colon: display ":N" is listed as "display_N".
  if [[ "$share" == id:display_* ]]; then
    share="${share#id:display_}"
    export DISPLAY=":${share%%,*}"
  fi
done
unset group share_name share
