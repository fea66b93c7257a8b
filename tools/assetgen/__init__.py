"""Builds the game's asset pack from assets/manifest/*.json.

Sections: main.py (driver, parallel jobs), draw.py (picture recipes), skeleton.py (Spine rigs and
atlases), particles.py, shapes.py, sound.py (voices, effects, music), fonts.py.
"""
