"""Picture recipes by screen (see draw.py)."""
