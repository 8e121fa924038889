# Writes CHANGELOG.md in the format of a Debian changelog, which is what a
# native package's usr/share/doc/PACKAGE/changelog.gz must hold:
#
#   cmake -DCHANGELOG=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=rycheck
#         -DMAINTAINER="Name <address>" -P debian-changelog.cmake
#
# CHANGELOG.md has a section per version, "## VERSION (YYYY-MM-DD)", newest
# first; each paragraph or "- " item of a section becomes one "  * " entry,
# wrapped at 78 columns, and the section ends with its maintainer line. A
# section under any other heading ("## Unreleased", for the changes not yet
# in a version) is left out.

# Read whole and split by hand: a ";" would split a line as a list, so it is
# kept as a control character until the end.
file(READ "${CHANGELOG}" text)
string(ASCII 1 semicolon)
string(REPLACE ";" "${semicolon}" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(days Sun Mon Tue Wed Thu Fri Sat)

# The date in the form of a changelog's trailer, its weekday by Zeller's rule.
function(trailer_date date out)
    string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${date}")
    math(EXPR year "${CMAKE_MATCH_1}")
    math(EXPR month "${CMAKE_MATCH_2}")
    math(EXPR day "${CMAKE_MATCH_3}")
    set(y ${year})
    set(m ${month})
    if(m LESS 3)
        math(EXPR m "${m} + 12")
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${day} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + 6) % 7")
    list(GET days ${weekday} day_name)
    math(EXPR month_index "${month} - 1")
    list(GET months ${month_index} month_name)
    if(day LESS 10)
        set(day "0${day}")
    endif()
    set(${out} "${day_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# Appends `text` to `result` as one entry, wrapped.
function(append_entry text result)
    string(STRIP "${text}" text)
    string(REGEX REPLACE "[ \t]+" ";" words "${text}")
    set(line "  *")
    set(entry "")
    foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" length)
        if(length GREATER 78 AND NOT line MATCHES "^ +\\*?$")
            string(APPEND entry "${line}\n")
            set(line "   ")
        endif()
        string(APPEND line " ${word}")
    endforeach()
    set(${result} "${${result}}${entry}${line}\n" PARENT_SCOPE)
endfunction()

set(output "")
set(entry "")
set(date "")
foreach(line IN LISTS lines ITEMS "## end")
    if(line MATCHES "^## " OR line MATCHES "^- " OR line STREQUAL "")
        if(NOT entry STREQUAL "" AND NOT date STREQUAL "")
            append_entry("${entry}" output)
        endif()
        set(entry "")
    endif()
    if(line MATCHES "^## ")
        if(NOT date STREQUAL "")
            trailer_date("${date}" when)
            string(APPEND output "\n -- ${MAINTAINER}  ${when}\n")
        endif()
        if(line MATCHES "^## ([^ ]+) \\(([0-9-]+)\\)$")
            if(NOT output STREQUAL "")
                string(APPEND output "\n")
            endif()
            string(APPEND output "${PACKAGE} (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
            set(date "${CMAKE_MATCH_2}")
        else()
            set(date "")
        endif()
    elseif(NOT date STREQUAL "" AND NOT line STREQUAL "")
        string(REGEX REPLACE "^- " "" line "${line}")
        string(STRIP "${line}" line)
        string(APPEND entry "${line} ")
    endif()
endforeach()
string(REPLACE "${semicolon}" ";" output "${output}")
file(WRITE "${OUTPUT}" "${output}")
