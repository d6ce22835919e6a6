# orv_product_timing(): writes product_timing.py into the current build folder:
# the program's timing and geometry constants that the desktop tests wait and
# measure by (the patrol's rest, the popup's gap, the follow offset, ...), read
# from the C++ headers that define them, so that the tests go with the program
# when a value changes. The tests find the file through ORV_PRODUCT_TIMING (the
# folder; see timing.py). A constant that is not found (renamed, moved, or no
# longer a plain number) fails the configure: a test must not go on with a value
# the program no longer has.

set(ORV_PRODUCT_TIMING_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/product_timing.py.in)

# _orv_read_constants(HEADER NAME...): sets NAME (in the caller's scope) to the
# value of `constexpr <type> NAME = <number>;` in HEADER (relative to the
# project's root), a namespace-level constant or a class's static member. Its
# comments are taken out first, so that a constant quoted in one does not count;
# a name defined twice is an error.
function(_orv_read_constants header)
  set(path ${PROJECT_SOURCE_DIR}/${header})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${header}: not found; the desktop tests read their constants from it")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  file(READ ${path} text)
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  set(space "[ \t\r\n]")
  foreach(name IN LISTS ARGN)
    # Up to the semicolon, which is left out: CMake would take it for a list's.
    string(REGEX MATCHALL "constexpr${space}[^;={}]*${space}${name}${space}*=[^;]*"
           found "${text}")
    list(LENGTH found count)
    if(count EQUAL 0)
      message(FATAL_ERROR "${header}: no `constexpr ... ${name} = <number>;`; the desktop "
                          "tests need it (tests/desktop/product_timing.cmake)")
    elseif(count GREATER 1)
      message(FATAL_ERROR "${header}: ${name} is defined ${count} times; the desktop tests "
                          "cannot tell which value holds")
    endif()
    string(REGEX REPLACE "^[^=]*=" "" value "${found}")
    string(STRIP "${value}" value)
    # A decimal or hexadecimal literal, with digit separators and a type suffix
    # (1'200, 350LL, 10.0f) as C++ writes them; Python takes it without those.
    set(decimal "^-?[0-9][0-9']*(\\.[0-9']*)?([eE][-+]?[0-9]+)?[uUlLfF]*$")
    set(hexadecimal "^-?0[xX][0-9a-fA-F']+[uUlL]*$")
    if(value MATCHES "${hexadecimal}")
      string(REGEX REPLACE "[uUlL]+$" "" value "${value}")
    elseif(value MATCHES "${decimal}")
      string(REGEX REPLACE "[uUlLfF]+$" "" value "${value}")
    else()
      message(FATAL_ERROR "${header}: ${name} = ${value} is not a plain number; the desktop "
                          "tests read it as one (tests/desktop/product_timing.cmake)")
    endif()
    string(REPLACE "'" "" value "${value}")
    set(${name} ${value} PARENT_SCOPE)
  endforeach()
endfunction()

function(orv_product_timing)
  _orv_read_constants(overlay/model/motion.h
    CURSOR_OFFSET_X CURSOR_OFFSET_Y PATROL_IDLE_MS ROUTE_INSET)
  _orv_read_constants(overlay/ui/watcher.h
    BUBBLE_MAX_W BUBBLE_SHOW_MS MENU_GAP_MS SCAN_INTERVAL_MS STATE_HOLD_ALERT_SEC)
  _orv_read_constants(overlay/ui/hard_key_watcher.h POLL_MS)
  # Every @NAME@ of the template must have been read above: an empty one would
  # leave the module without its value.
  file(STRINGS ${ORV_PRODUCT_TIMING_TEMPLATE} uses REGEX "@[A-Za-z_0-9]+@")
  foreach(line IN LISTS uses)
    string(REGEX MATCHALL "@[A-Za-z_0-9]+@" names "${line}")
    foreach(name IN LISTS names)
      string(REPLACE "@" "" name "${name}")
      if(NOT DEFINED ${name})
        message(FATAL_ERROR "product_timing.py.in uses @${name}@, which "
                            "tests/desktop/product_timing.cmake does not read")
      endif()
    endforeach()
  endforeach()
  configure_file(${ORV_PRODUCT_TIMING_TEMPLATE} ${CMAKE_CURRENT_BINARY_DIR}/product_timing.py
                 @ONLY)
endfunction()
