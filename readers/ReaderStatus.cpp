#include "ReaderStatus.h"
