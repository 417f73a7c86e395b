// Returns the constant 4 and needs no header for it.
int betaValue()
{
    return 4;
}
