// Placed first on the include path of model targets: every GUI header
// (and through them every widget header) includes this file.
#error "Model code is Qt Core only: a GUI header was included; the code belongs in the ui/ folder."
