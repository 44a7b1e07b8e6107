#include "SysParameter.h"
