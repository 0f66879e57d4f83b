# Build helpers shared by every folder.

# "linked_module": a library of ours with its own ordinal table, which the
# program finds by module name (GetModuleHandle) as an implicitly linked library
# is found, whether or not it names any of its symbols. Every program linked
# against it must keep it in its needed list, which --as-needed (the
# compiler's default without sanitizers) would drop:
#   target_link_libraries(t PUBLIC "$<LINK_LIBRARY:linked_module,lib...>")
set(CMAKE_LINK_LIBRARY_USING_linked_module
    "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_linked_module_SUPPORTED TRUE)

# mardel_glob_sources(VAR dir...): every .cpp below the given folders. New files are
# picked up at the next build without editing any CMakeLists.txt.
function(mardel_glob_sources var)
  set(result "")
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  list(SORT result)
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# mardel_add_resources(TARGET script.rc): compiles a resource script with our
# resource compiler into a C++ source holding the module's resource directory,
# and adds that source to TARGET. Scripts may include headers from the two
# include roots; the files they read are tracked through mrc's depfile.
function(mardel_add_resources target script)
  get_filename_component(script_abs ${script} ABSOLUTE)
  get_filename_component(stem ${script} NAME_WE)
  get_filename_component(script_dir ${script_abs} DIRECTORY)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_rc.cpp)
  set(dep ${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_rc.d)
  add_custom_command(
    OUTPUT ${out}
    COMMAND mrc -o ${out} --depfile ${dep}
            -I ${CMAKE_SOURCE_DIR}/platform/include -I ${CMAKE_SOURCE_DIR} ${script_abs}
    DEPENDS mrc ${script_abs}
    DEPFILE ${dep}
    WORKING_DIRECTORY ${script_dir}
    COMMENT "Compiling resources ${script}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# mardel_tool_module(NAME sources...): a tool module, a shared object named NAME.mrt.
function(mardel_tool_module name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".mrt")
  target_link_libraries(${name} PRIVATE winplat)
endfunction()
