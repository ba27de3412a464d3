// Placeholder until the store lands; replaced in full.
int main() { return 2; }
