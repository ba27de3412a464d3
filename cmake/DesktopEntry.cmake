# Writes the desktop entry that starts the program at `program` (an absolute path) in the user's
# data folder into `output`. Used while configuring, for the build folder's own entry, and while
# installing, where the prefix is known only then.
function(kalvena_desktop_entry template program output)
  # The Exec key's own quoting, then the escaping of every string value: a backslash that quotes
  # a character is itself written doubled, and a per cent sign stands for a field code.
  get_filename_component(exec "${program}" ABSOLUTE)
  # TryExec is a plain string: a desktop drops the entry once the program is gone, as an autostart
  # entry of the user's is once the program was removed.
  string(REPLACE "\\" "\\\\" KALVENA_TRY_EXEC "${exec}")
  if(NOT exec MATCHES "^[A-Za-z0-9_./+-]+$")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
    string(REPLACE "\\" "\\\\" exec "${exec}")
    set(exec "\"${exec}\"")
  endif()
  string(REPLACE "%" "%%" KALVENA_EXEC "${exec}")
  configure_file("${template}" "${output}" @ONLY)
endfunction()
