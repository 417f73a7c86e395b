#include "alpha/Reader.h"
#include "Reader.h"
