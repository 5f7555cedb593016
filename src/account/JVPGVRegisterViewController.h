#pragma once
#include "account/JVPassportPageViewController.h"
