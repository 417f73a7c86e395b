// Returns the constant 3, and depends on no other file.
int gammaValue()
{
    return 3;
}
