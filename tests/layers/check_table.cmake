# The layout table names every folder of src/ and draws no cycle.
# -DUNTABLED=<folders without a row> -DCYCLES=<rows that reach themselves> -DTABLE=<file>
set(faults "")
if(UNTABLED)
  set(faults "${faults}\n  folders of src/ without a row in ${TABLE}'s layout table: ${UNTABLED}")
endif()
if(CYCLES)
  set(faults "${faults}\n  rows whose links lead back to themselves: ${CYCLES}")
endif()
if(faults)
  message(FATAL_ERROR "The layout table:${faults}")
endif()
