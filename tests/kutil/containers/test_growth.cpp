#include <gtest/gtest.h>
#include "kutil/utlbuffer.h"
#include "kutil/utlhashmap.h"
#include "kutil/utlqueue.h"
#include "kutil/utlrbtree.h"
#include "kutil/utllinkedlist.h"
#include "kutil/refcount.h"
#include "kutil/configvalue.h"
