# Lets a test or tool executable use the plug-in's own code: it links the shared-code library and sees
# the same JUCE include directories and definitions without compiling the framework again.
function(corvane_juce_client target)
    target_link_libraries(${target} PRIVATE Corvane)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Corvane,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Corvane,COMPILE_DEFINITIONS>)
    target_compile_features(${target} PRIVATE cxx_std_17)
endfunction()
