# The hardening of the OpenSSF compiler options guide for C and C++, in every
# optimised build (Release, RelWithDebInfo, MinSizeRel): the program reads
# files that others hand it. Fortified calls and checked containers catch an
# overrun at the call, the stack protector and clash protection one that gets
# past it; full RELRO and a non-executable stack leave less to exploit.
#
# Each flag is used only where the compiler and linker take it: control-flow
# protection exists on x86 only, and a Windows build takes the ASLR and DEP
# switches of its linker instead of the ELF ones, and no stack-clash flag.
# The flags are on the INTERFACE target rycheck_hardening, which the
# project's own targets link: sources of others built here (GoogleTest's, in
# the cross-builds) keep their own flags. The sanitizer and fuzz builds leave
# it out: their runtime does its own checking.
option(RYCHECK_HARDENING "Harden the optimised builds (fortified calls, checked containers, stack protection, full RELRO)" ON)

add_library(rycheck_hardening INTERFACE)
if(RYCHECK_HARDENING AND (RYCHECK_SANITIZE OR RYCHECK_BUILD_FUZZERS))
    message(STATUS "Hardening is off: the sanitizers check instead")
elseif(RYCHECK_HARDENING AND NOT MSVC)
    include(CheckCXXCompilerFlag)
    include(CheckLinkerFlag)

    set(rycheck_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
    # Fortification is a macro, not a flag: -U first, so that a level the
    # compiler sets on its own (as some distributions' compilers do) gives way.
    target_compile_options(rycheck_hardening INTERFACE
        "$<${rycheck_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
    target_compile_definitions(rycheck_hardening INTERFACE
        "$<${rycheck_optimised}:_GLIBCXX_ASSERTIONS>")

    set(rycheck_compile_flags -fstack-protector-strong -fcf-protection=full)
    # Windows probes every large stack frame itself (___chkstk_ms), and
    # mingw-w64's GCC 12 crashes on some code with this flag (GoogleTest's).
    if(NOT WIN32)
        list(APPEND rycheck_compile_flags -fstack-clash-protection)
    endif()
    foreach(flag IN LISTS rycheck_compile_flags)
        string(MAKE_C_IDENTIFIER "RYCHECK_TAKES${flag}" supported)
        check_cxx_compiler_flag(${flag} ${supported})
        if(${supported})
            target_compile_options(rycheck_hardening INTERFACE "$<${rycheck_optimised}:${flag}>")
        endif()
    endforeach()
    # The stack protector's runtime is a library of its own on mingw-w64
    # (libssp, which the fortified calls use too); the driver links it when
    # the flag is on the link line as well.
    if(RYCHECK_TAKES_fstack_protector_strong)
        target_link_options(rycheck_hardening INTERFACE
            "$<${rycheck_optimised}:-fstack-protector-strong>")
    endif()

    if(WIN32)
        set(rycheck_link_flags -Wl,--dynamicbase -Wl,--nxcompat -Wl,--high-entropy-va)
    else()
        set(rycheck_link_flags -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
    endif()
    foreach(flag IN LISTS rycheck_link_flags)
        string(MAKE_C_IDENTIFIER "RYCHECK_LINKS${flag}" supported)
        check_linker_flag(CXX ${flag} ${supported})
        if(${supported})
            target_link_options(rycheck_hardening INTERFACE "$<${rycheck_optimised}:${flag}>")
        endif()
    endforeach()
endif()
