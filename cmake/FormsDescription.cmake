# Placeholder until the description compiler lands.
function(forms_add_description target)
    add_library(${target} INTERFACE)
endfunction()
