#pragma once

int alphaValue();
