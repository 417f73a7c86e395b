// Placed first on the include path of model targets: every widget header
// includes this file, so a widget include in model code fails here with the
// reason instead of compiling.
#error "Model code is Qt Core only: a widget header was included; the code belongs in the ui/ folder."
