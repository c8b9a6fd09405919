#include "ostrel.h"
