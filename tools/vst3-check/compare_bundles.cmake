# The Windows bundle under Wine against the Linux bundle: the same class information, the
# same notes for the demo chord (transport running and stopped) and for a driver script,
# and the same state bytes for the same bank.
#   cmake -DRUN="wine-runner..." -DWIN_CHECK=vst3-check.exe -DWIN_BUNDLE=...
#         -DLINUX_CHECK=vst3-check -DLINUX_BUNDLE=... -DSCRIPT=tools/demo.nbs -DWORK=dir -P compare_bundles.cmake
file(MAKE_DIRECTORY ${WORK})

function(run_both name)
  execute_process(COMMAND ${RUN} ${WIN_CHECK} ${ARGN} ${WORK}/win-${name}.state ${WIN_BUNDLE}
                  OUTPUT_VARIABLE win RESULT_VARIABLE win_rc ERROR_VARIABLE win_err)
  execute_process(COMMAND ${LINUX_CHECK} ${ARGN} ${WORK}/linux-${name}.state ${LINUX_BUNDLE}
                  OUTPUT_VARIABLE linux RESULT_VARIABLE linux_rc ERROR_VARIABLE linux_err)
  if(NOT win_rc EQUAL 0 OR NOT linux_rc EQUAL 0)
    message(FATAL_ERROR "${name}: Windows ${win_rc} (${win_err}), Linux ${linux_rc} (${linux_err})")
  endif()
  # Everything but the module's own path, and Windows' line ends, must agree.
  foreach(side win linux)
    string(REPLACE "\r\n" "\n" ${side} "${${side}}")
    string(REGEX REPLACE "module: [^\n]*\n" "" ${side} "${${side}}")
  endforeach()
  file(WRITE ${WORK}/win-${name}.txt "${win}")
  file(WRITE ${WORK}/linux-${name}.txt "${linux}")
  if(NOT win STREQUAL linux)
    message(FATAL_ERROR "${name}: the bundles differ, see ${WORK}/win-${name}.txt and ${WORK}/linux-${name}.txt")
  endif()
endfunction()

function(same_state name)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/win-${name}.state ${WORK}/linux-${name}.state
                  RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${name}: the saved states differ: ${WORK}/win-${name}.state, ${WORK}/linux-${name}.state")
  endif()
endfunction()

run_both(play --play --stopped --state --state-out)
same_state(play)
# The script's notes go to standard output; the bundle's report to standard error.
run_both(script --script ${SCRIPT} --state --state-out)
same_state(script)
file(SIZE ${WORK}/win-play.state state_size)
message(STATUS "the Windows bundle plays and saves as the Linux one (state ${state_size} bytes)")
